/*
 * Builds the payment entry dialog for one order. Three read-only lines show the order total, the
 * amount already collected and the amount still owed, and an amount field below them is prefilled
 * with what is owed. The primary button and submitting the field both run tryRecord. tryRecord
 * accepts only when the parsed amount is above 0; otherwise it reveals the error label. Callers
 * read amount() after the dialog has been accepted.
 */
#include "ui/screens/orders/payment_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/orders/order_display.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plivan {

PaymentDialog::PaymentDialog(const OrderEntity& order, QWidget* parent)
    : PlivanDialog(QStringLiteral("Ödeme / Tahsilat Girişi"), QStringLiteral("komisyon"), parent) {
  setObjectName(QStringLiteral("paymentDialog"));
  setMinimumWidth(400);
  // The captions and values are paired in one initializer list so each summary line gets the same
  // object name and the same money formatting.
  for (const auto& [caption, value] :
       {std::pair{QStringLiteral("Sipariş Toplamı: "), order.totalPrice},
        std::pair{QStringLiteral("Önceki Tahsilat: "), order.paidAmount},
        std::pair{QStringLiteral("Kalan Bekleyen Tutar: "), order.remainingPayment()}}) {
    auto* line = new QLabel(caption + order_display::money(value));
    line->setObjectName(QStringLiteral("paymentLine"));
    bodyLayout()->addWidget(line);
  }
  const double remaining = order.remainingPayment();
  // The field is prefilled only while something is still owed; a zero or negative remainder leaves
  // it empty, so the user has to type an amount.
  amount_ = new PlivanTextField(QStringLiteral("Tahsil Edilen Tutar (TL) *"),
                                remaining > 0 ? MoneyUtils::formatNumber(remaining) : QString(),
                                order_display::numberOptions(QStringLiteral("0,00"), QStringLiteral("TL")));
  bodyLayout()->addWidget(amount_);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("paymentError"));
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::error().name()));
  error_->hide();
  bodyLayout()->addWidget(error_);
  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  record_ =
      addActionButton(QStringLiteral("Tahsilatı İşle"), PlivanButtonType::primary, [this] { tryRecord(); });
  record_->setDefault(true);
  connect(amount_, &PlivanTextField::submitted, this, &PaymentDialog::tryRecord);
  // Selecting the prefilled text lets the first keystroke replace it instead of appending to it.
  amount_->lineEdit()->setFocus();
  amount_->lineEdit()->selectAll();
}

double PaymentDialog::amount() const {
  // Text that does not parse falls back to 0, which tryRecord then rejects.
  return MoneyUtils::parseDouble(amount_->text(), 0);
}

void PaymentDialog::tryRecord() {
  // Written as a negated `> 0` so that NaN, 0 and negative amounts are all refused.
  if (!(amount() > 0)) {
    error_->setText(QStringLiteral("Geçerli bir ödeme tutarı giriniz."));
    error_->show();
    return;
  }
  accept();
}

}  // namespace plivan
