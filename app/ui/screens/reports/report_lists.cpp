/*
 * Two report lists, each with a fixed kShown rows that are built once. setCustomers and
 * setConsumption fill the first rows from their input, hide the rest, and show the empty label
 * only when the input is empty. rowTexts reads back the visible rows by label object name, and
 * emptyText reads the empty label while it is shown. The shared helper makeColumn puts the empty
 * label above a rows layout that holds only the rows. That keeps item i of rows_ equal to row i,
 * which the setters rely on.
 */
#include "ui/screens/reports/report_lists.h"

#include "base/money/money_utils.h"
#include "ui/screens/reports/reports_controller.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

#include <algorithm>

namespace plivan {
namespace {

// A dynamic property that marks real rows, so textsOf skips any other widget in the layout.
const char* const kRowRole = "reportRow";

QLabel* label(const QString& text, const QString& objectName, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(objectName);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  return l;
}

// Gives one string per name for each visible row, in layout order. A missing or hidden label
// yields an empty string so the columns stay aligned. For example, a customer who owes nothing has
// an empty fifth entry.
std::vector<QStringList> textsOf(const QVBoxLayout* rows, const QStringList& names) {
  std::vector<QStringList> result;
  for (int i = 0; i < rows->count(); ++i) {
    const QWidget* row = rows->itemAt(i)->widget();
    // itemAt(i)->widget() is null for nested layouts and spacers, so those are skipped.
    if (!row || !row->property(kRowRole).toBool() || row->isHidden()) continue;
    QStringList texts;
    for (const QString& name : names) {
      const auto* l = row->findChild<QLabel*>(name);
      texts << (l && !l->isHidden() ? l->text() : QString());
    }
    result.push_back(texts);
  }
  return result;
}

// Returns the inner rows layout, not the outer one, and sets `empty` through the reference.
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
  // The rows are made once; a new report only changes their texts (style sheets are costly to apply).
  for (int i = 0; i < kShown; ++i) {
    auto* row = new QWidget(this);
    row->setProperty(kRowRole, true);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // The rank text is set once here, because row i always shows rank i+1.
    auto* rank = label(QString::number(i + 1), QStringLiteral("rank"), row);
    rank->setFixedSize(28, 28);
    rank->setAlignment(Qt::AlignCenter);
    // Only the first row gets the highlighted rank colours.
    const bool first = i == 0;
    rank->setStyleSheet(QStringLiteral("border-radius:14px;font-weight:700;background:%1;color:%2;")
                            .arg(first ? QStringLiteral("#FEF3C7") : QStringLiteral("#EEF1F4"),
                                 first ? QStringLiteral("#B45309") : AppTheme::textMuted().name()));
    line->addWidget(rank, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* name = label({}, QStringLiteral("name"), row);
    name->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* detail = label({}, QStringLiteral("detail"), row);
    detail->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(name);
    names->addWidget(detail);
    line->addLayout(names, 1);
    auto* amounts = new QVBoxLayout();
    amounts->setSpacing(2);
    auto* revenue = label({}, QStringLiteral("revenue"), row);
    revenue->setAlignment(Qt::AlignRight);
    revenue->setStyleSheet(QStringLiteral("font-weight:700;"));
    auto* receivable = label({}, QStringLiteral("receivable"), row);
    receivable->setAlignment(Qt::AlignRight);
    receivable->setStyleSheet(QStringLiteral("color:#2563EB;"));
    amounts->addWidget(revenue);
    amounts->addWidget(receivable);
    line->addLayout(amounts);
    rows_->addWidget(row);
  }
  // Starts empty: every row is hidden and the empty message is shown.
  setCustomers({});
}

void TopCustomersList::setCustomers(const std::vector<CustomerFinancialSummary>& customers) {
  empty_->setVisible(customers.empty());
  for (int i = 0; i < kShown; ++i) {
    QWidget* row = rows_->itemAt(i)->widget();
    // Rows past the input size are hidden, and input past kShown is ignored. The input order
    // decides the ranks. With 3 customers, rows 0 to 2 show and rows 3 and 4 hide.
    if (static_cast<size_t>(i) >= customers.size()) {
      row->hide();
      continue;
    }
    const CustomerFinancialSummary& c = customers[static_cast<size_t>(i)];
    // The first placeholder takes the order count and the second the formatted profit.
    const QString detail =
        QStringLiteral("%1 sipariş • Kâr: %2").arg(c.orderCount).arg(report_text::money(c.profit));
    const QString revenue = report_text::money(c.revenue);
    const QString receivable = QStringLiteral("Alacak: %1").arg(report_text::money(c.receivable));
    row->findChild<QLabel*>(QStringLiteral("name"))->setText(c.customerName);
    row->findChild<QLabel*>(QStringLiteral("detail"))->setText(detail);
    row->findChild<QLabel*>(QStringLiteral("revenue"))->setText(revenue);
    auto* owed = row->findChild<QLabel*>(QStringLiteral("receivable"));
    owed->setText(receivable);
    // The receivable line is shown only for a positive amount.
    owed->setVisible(c.receivable > 0);
    // The accessible name joins the rank, name, detail and revenue. The receivable is added only
    // when it is visible, matching what is on screen.
    QStringList spoken{QString::number(i + 1), c.customerName, detail, revenue};
    if (c.receivable > 0) spoken << receivable;
    row->setAccessibleName(spoken.join(QStringLiteral(", ")));
    row->show();
  }
}

std::vector<QStringList> TopCustomersList::rowTexts() const {
  return textsOf(rows_, {QStringLiteral("rank"), QStringLiteral("name"), QStringLiteral("detail"),
                         QStringLiteral("revenue"), QStringLiteral("receivable")});
}

QString TopCustomersList::emptyText() const {
  // Returns an empty string while there are rows to show.
  return empty_->isHidden() ? QString() : empty_->text();
}

ConsumptionList::ConsumptionList(QWidget* parent) : QWidget(parent) {
  rows_ =
      makeColumn(this, empty_, QStringLiteral("Bu dönemde stok hareketlerinde harcanan filament kaydı yok."));
  for (int i = 0; i < kShown; ++i) {
    auto* row = new QWidget(this);
    row->setProperty(kRowRole, true);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* spool = label({}, QStringLiteral("spool"), row);
    spool->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* material = label({}, QStringLiteral("material"), row);
    material->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(spool);
    names->addWidget(material);
    line->addLayout(names, 1);
    auto* grams = label({}, QStringLiteral("grams"), row);
    grams->setStyleSheet(QStringLiteral("font-weight:700;"));
    line->addWidget(grams, 0, Qt::AlignVCenter);
    rows_->addWidget(row);
  }
  setConsumption({});
}

// Gives the grams with one decimal place and the unit. It is used for both the label and the
// accessible name, so the two match.
QString ConsumptionList::gramsText(double grams) {
  return MoneyUtils::formatNumber(grams, 1) + QStringLiteral(" g");
}

void ConsumptionList::setConsumption(const std::vector<MaterialConsumptionSummary>& consumption) {
  empty_->setVisible(consumption.empty());
  for (int i = 0; i < kShown; ++i) {
    QWidget* row = rows_->itemAt(i)->widget();
    // Same rule as the customer list: surplus rows are hidden and input past kShown is dropped.
    if (static_cast<size_t>(i) >= consumption.size()) {
      row->hide();
      continue;
    }
    const MaterialConsumptionSummary& c = consumption[static_cast<size_t>(i)];
    row->findChild<QLabel*>(QStringLiteral("spool"))->setText(c.spoolName);
    row->findChild<QLabel*>(QStringLiteral("material"))->setText(c.materialName);
    row->findChild<QLabel*>(QStringLiteral("grams"))->setText(gramsText(c.grams));
    row->setAccessibleName(
        QStringList{c.spoolName, c.materialName, gramsText(c.grams)}.join(QStringLiteral(", ")));
    row->show();
  }
}

std::vector<QStringList> ConsumptionList::rowTexts() const {
  return textsOf(rows_, {QStringLiteral("spool"), QStringLiteral("material"), QStringLiteral("grams")});
}

QString ConsumptionList::emptyText() const {
  return empty_->isHidden() ? QString() : empty_->text();
}

}  // namespace plivan
