/*
 * Edits one order item, new or existing, and converts between the direct cost the user types and
 * the unit cost that is stored. When KDV is on, the stored cost also includes the KDV contained in
 * the price. directCostOf removes that part for display, and values() puts it back through
 * OrderService::calculateFreeItemUnitCost. Saving only requires a description.
 */
#include "ui/screens/orders/order_item_dialog.h"

#include "base/money/money_utils.h"
#include "core/order/money_rounding.h"
#include "core/order/order_service.h"
#include "ui/screens/orders/order_display.h"
#include "ui/widgets/plivan_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Rounds to two decimals by going through the exact decimal type and back to double.
double rounded2(double value) {
  return money::rounded(money::exact(value));
}

}  // namespace

double OrderItemDialog::directCostOf(double storedUnitCost, double unitPrice, bool kdvEnabled,
                                     double kdvRate) {
  // The stored cost is shown unchanged when KDV is off or the rate or price is not positive; the
  // negated form also sends a NaN down this path.
  if (!kdvEnabled || !(kdvRate > 0) || !(unitPrice > 0)) return storedUnitCost;
  const Decimal price = money::exact(unitPrice);
  // Net price is price / (1 + rate), rounded half up to cents; for example 120 at rate 0.20 gives
  // 100.00, so the KDV part is 20.
  const Decimal net =
      MoneyUtils::roundHalfUp(price.toFraction() / (Fraction(1, 1) + money::exact(kdvRate).toFraction()), 2);
  // A stored cost of 70 with that price gives a direct cost of 70 - 20 = 50.
  const double direct = money::rounded(money::exact(storedUnitCost) - (price - net));
  // A stored cost smaller than the KDV part would go negative, so it is shown as 0.
  return direct < 0 ? 0.0 : rounded2(direct);
}

OrderItemDialog::OrderItemDialog(const std::optional<OrderItemEntity>& item, bool kdvEnabled, double kdvRate,
                                 QWidget* parent)
    : PlivanDialog(item ? QStringLiteral("Kalemi Düzenle") : QStringLiteral("Yeni Kalem Ekle"),
                   QStringLiteral("ekle"), parent),
      kdvEnabled_(kdvEnabled),
      kdvRate_(kdvRate) {
  setObjectName(QStringLiteral("orderItemDialog"));
  setMinimumWidth(480);
  description_ = new PlivanTextField(
      QStringLiteral("Ürün / Kalem Açıklaması *"), item ? item->description : QString(),
      order_display::textOptions(QStringLiteral("Örn: Özel Kutu Tasarımı veya Montaj Civatası")));
  quantity_ = new PlivanTextField(QStringLiteral("Adet *"), QString::number(item ? item->quantity : 1),
                                  order_display::numberOptions());
  PlivanTextField::Options priceOptions = order_display::numberOptions({}, QStringLiteral("TL"));
  PlivanTextField::Options costOptions = order_display::numberOptions({}, QStringLiteral("TL"));
  if (kdvEnabled) {
    priceOptions.hint = QStringLiteral("KDV dahil satış");
    // The percentage is truncated to an integer: 0.20 shows 20, and 0.185 shows 18.
    priceOptions.help = QStringLiteral("KDV dahil fiyat (%") +
                        QString::number(static_cast<int>(kdvRate * 100)) + QStringLiteral(" KDV)");
    costOptions.help = QStringLiteral("Doğrudan maliyet (KDV hariç)");
  }
  unitPrice_ =
      new PlivanTextField(QStringLiteral("Birim Satış (TL) *"),
                          item ? MoneyUtils::formatNumber(item->unitPrice) : QString(), priceOptions);
  // A new item starts with a cost of 0.
  const double shownCost = item ? directCostOf(item->unitCost, item->unitPrice, kdvEnabled, kdvRate) : 0.0;
  unitCost_ = new PlivanTextField(QStringLiteral("Birim Maliyet (TL)"), MoneyUtils::formatNumber(shownCost),
                                  costOptions);
  notes_ = new PlivanTextField(QStringLiteral("Kalem Notu (İsteğe Bağlı)"),
                               item ? item->notes.value_or(QString()) : QString(),
                               order_display::textOptions(QStringLiteral("Renk, boyut vb.")));
  bodyLayout()->addWidget(description_);
  auto* numbers = new QHBoxLayout;
  numbers->addWidget(quantity_, 1, Qt::AlignTop);
  numbers->addWidget(unitPrice_, 2, Qt::AlignTop);
  numbers->addWidget(unitCost_, 2, Qt::AlignTop);
  bodyLayout()->addLayout(numbers);
  bodyLayout()->addWidget(notes_);
  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  save_ = addActionButton(QStringLiteral("Kaydet"), PlivanButtonType::primary, [this] { trySave(); });
  save_->setDefault(true);
  description_->lineEdit()->setFocus();
}

OrderItemValues OrderItemDialog::values() const {
  bool readable = false;
  long long quantity = quantity_->text().trimmed().toLongLong(&readable);
  // An unparsable quantity becomes 1, while a parsable zero or negative value is passed on as
  // typed.
  if (!readable) quantity = 1;
  const double unitPrice = MoneyUtils::parseDouble(unitPrice_->text(), 0);
  const double directCost = MoneyUtils::parseDouble(unitCost_->text(), 0);
  const QString notes = notes_->text().trimmed();
  return {.description = description_->text().trimmed(),
          .quantity = quantity,
          .unitPrice = unitPrice,
          .unitCost = OrderService::calculateFreeItemUnitCost(kdvEnabled_, directCost, unitPrice, kdvRate_),
          .notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)};
}

void OrderItemDialog::trySave() {
  // An empty description leaves the dialog open and shows no message.
  if (description_->text().trimmed().isEmpty()) return;
  accept();
}

}  // namespace plivan
