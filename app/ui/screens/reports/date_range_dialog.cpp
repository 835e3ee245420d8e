/*
 * A dialog that picks the first and last day of a report period. Both date edits are limited to
 * firstDay..lastDay, and the end edit's minimum follows the start date, so the end is never before
 * the start. Callers read start() and end() after the dialog is accepted with "Uygula".
 */
#include "ui/screens/reports/date_range_dialog.h"

#include "ui/widgets/field_label.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plivan {
namespace {

// Builds one date edit with a calendar popup and a day.month.year format. The range is set before
// the initial value, and the edit is at least 44 pixels tall.
QDateEdit* dayEdit(const QDate& value, const QDate& firstDay, const QDate& lastDay, QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  edit->setDateRange(firstDay, lastDay);
  edit->setDate(value);
  edit->setMinimumHeight(44);
  return edit;
}

}  // namespace

DateRangeDialog::DateRangeDialog(const QDate& start, const QDate& end, const QDate& firstDay,
                                 const QDate& lastDay, QWidget* parent)
    : PlivanDialog(QStringLiteral("Tarih Aralığı Seç"), QStringLiteral("gecmis"), parent),
      start_(dayEdit(start, firstDay, lastDay, this)),
      end_(dayEdit(end, firstDay, lastDay, this)) {
  // The last day never comes before the first: moving the first day past it carries it along.
  end_->setMinimumDate(start_->date());
  // The end's minimum is reset whenever the start changes, not only once at construction.
  connect(start_, &QDateEdit::dateChanged, this, [this](const QDate& day) { end_->setMinimumDate(day); });

  auto* row = new QHBoxLayout();
  row->setSpacing(16);
  // Each date gets a column with its caption label above the edit. Both columns stretch equally
  // across the row.
  for (auto [caption, edit] :
       {std::pair{QStringLiteral("Başlangıç"), start_}, std::pair{QStringLiteral("Bitiş"), end_}}) {
    auto* column = new QVBoxLayout();
    column->setSpacing(6);
    column->addWidget(fieldLabel(caption, edit, this));
    column->addWidget(edit);
    row->addLayout(column, 1);
  }
  bodyLayout()->addLayout(row);
  // The two buttons close the dialog with Rejected and Accepted results.
  addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  addButton(QStringLiteral("Uygula"), PlivanButtonType::primary, QDialog::Accepted, QStringLiteral("onay"));
  setMinimumWidth(420);
}

QDate DateRangeDialog::start() const {
  return start_->date();
}

QDate DateRangeDialog::end() const {
  return end_->date();
}

}  // namespace plivan
