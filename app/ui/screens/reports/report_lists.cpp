#include "ui/screens/reports/report_lists.h"

#include "core/money/money_utils.h"
#include "ui/screens/reports/reports_controller.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

#include <algorithm>

namespace plivan {
namespace {

const char* const kRowRole = "reportRow";

void clearRows(QVBoxLayout* rows) {
  while (QLayoutItem* item = rows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

QLabel* label(const QString& text, const QString& objectName, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(objectName);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  return l;
}

std::vector<QStringList> textsOf(const QVBoxLayout* rows, const QStringList& names) {
  std::vector<QStringList> result;
  for (int i = 0; i < rows->count(); ++i) {
    const QWidget* row = rows->itemAt(i)->widget();
    if (!row || !row->property(kRowRole).toBool()) continue;
    QStringList texts;
    for (const QString& name : names) {
      const auto* l = row->findChild<QLabel*>(name);
      texts << (l && !l->isHidden() ? l->text() : QString());
    }
    result.push_back(texts);
  }
  return result;
}

QVBoxLayout* makeColumn(QWidget* owner, QLabel*& empty, const QString& emptyText) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  empty = new QLabel(emptyText, owner);
  empty->setWordWrap(true);
  empty->setProperty("role", QStringLiteral("subtitle"));
  layout->addWidget(empty);
  auto* rows = new QVBoxLayout();
  rows->setSpacing(10);
  layout->addLayout(rows);
  return rows;
}

}  // namespace

TopCustomersList::TopCustomersList(QWidget* parent) : QWidget(parent) {
  rows_ = makeColumn(this, empty_, QStringLiteral("Bu dönemde sipariş vermiş müşteri bulunmuyor."));
  setCustomers({});
}

void TopCustomersList::setCustomers(const std::vector<CustomerFinancialSummary>& customers) {
  clearRows(rows_);
  empty_->setVisible(customers.empty());
  const size_t shown = std::min<size_t>(customers.size(), kShown);
  for (size_t i = 0; i < shown; ++i) {
    const CustomerFinancialSummary& c = customers[i];
    auto* row = new QWidget(this);
    row->setProperty(kRowRole, true);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* rank = label(QString::number(i + 1), QStringLiteral("rank"), row);
    rank->setFixedSize(28, 28);
    rank->setAlignment(Qt::AlignCenter);
    const bool first = i == 0;
    rank->setStyleSheet(QStringLiteral("border-radius:14px;font-weight:700;background:%1;color:%2;")
                            .arg(first ? QStringLiteral("#FEF3C7") : QStringLiteral("#EEF1F4"),
                                 first ? QStringLiteral("#B45309") : AppTheme::textMuted().name()));
    line->addWidget(rank, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* name = label(c.customerName, QStringLiteral("name"), row);
    name->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* detail =
        label(QStringLiteral("%1 sipariş • Kâr: %2").arg(c.orderCount).arg(report_text::money(c.profit)),
              QStringLiteral("detail"), row);
    detail->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(name);
    names->addWidget(detail);
    line->addLayout(names, 1);
    auto* amounts = new QVBoxLayout();
    amounts->setSpacing(2);
    auto* revenue = label(report_text::money(c.revenue), QStringLiteral("revenue"), row);
    revenue->setAlignment(Qt::AlignRight);
    revenue->setStyleSheet(QStringLiteral("font-weight:700;"));
    auto* receivable = label(QStringLiteral("Alacak: %1").arg(report_text::money(c.receivable)),
                             QStringLiteral("receivable"), row);
    receivable->setAlignment(Qt::AlignRight);
    receivable->setStyleSheet(QStringLiteral("color:#2563EB;"));
    receivable->setVisible(c.receivable > 0);
    amounts->addWidget(revenue);
    amounts->addWidget(receivable);
    line->addLayout(amounts);
    QStringList spoken{QString::number(i + 1), c.customerName, detail->text(), revenue->text()};
    if (c.receivable > 0) spoken << receivable->text();
    row->setAccessibleName(spoken.join(QStringLiteral(", ")));
    rows_->addWidget(row);
  }
}

std::vector<QStringList> TopCustomersList::rowTexts() const {
  return textsOf(rows_, {QStringLiteral("rank"), QStringLiteral("name"), QStringLiteral("detail"),
                         QStringLiteral("revenue"), QStringLiteral("receivable")});
}

QString TopCustomersList::emptyText() const {
  return empty_->isHidden() ? QString() : empty_->text();
}

ConsumptionList::ConsumptionList(QWidget* parent) : QWidget(parent) {
  rows_ =
      makeColumn(this, empty_, QStringLiteral("Bu dönemde stok hareketlerinde harcanan filament kaydı yok."));
  setConsumption({});
}

QString ConsumptionList::gramsText(double grams) {
  return MoneyUtils::formatNumber(grams, 1) + QStringLiteral(" g");
}

void ConsumptionList::setConsumption(const std::vector<MaterialConsumptionSummary>& consumption) {
  clearRows(rows_);
  empty_->setVisible(consumption.empty());
  const size_t shown = std::min<size_t>(consumption.size(), kShown);
  for (size_t i = 0; i < shown; ++i) {
    const MaterialConsumptionSummary& c = consumption[i];
    auto* row = new QWidget(this);
    row->setProperty(kRowRole, true);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* spool = label(c.spoolName, QStringLiteral("spool"), row);
    spool->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* material = label(c.materialName, QStringLiteral("material"), row);
    material->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(spool);
    names->addWidget(material);
    line->addLayout(names, 1);
    auto* grams = label(gramsText(c.grams), QStringLiteral("grams"), row);
    grams->setStyleSheet(QStringLiteral("font-weight:700;"));
    line->addWidget(grams, 0, Qt::AlignVCenter);
    row->setAccessibleName(
        QStringList{c.spoolName, c.materialName, grams->text()}.join(QStringLiteral(", ")));
    rows_->addWidget(row);
  }
}

std::vector<QStringList> ConsumptionList::rowTexts() const {
  return textsOf(rows_, {QStringLiteral("spool"), QStringLiteral("material"), QStringLiteral("grams")});
}

QString ConsumptionList::emptyText() const {
  return empty_->isHidden() ? QString() : empty_->text();
}

}  // namespace plivan
