/*
 * Lists the given print jobs in the order they were passed and returns the one the user picks.
 * Each row shows the name and gross selling price on its first line, and the date, printer and
 * rounded filament grams on its second. A click or an activation calls choose, which copies that
 * job into chosen_ and accepts. Cancelling with the secondary button leaves chosen_ empty.
 */
#include "ui/screens/orders/print_job_picker_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/orders/order_display.h"

#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace plivan {

PrintJobPickerDialog::PrintJobPickerDialog(std::vector<PrintJobEntity> jobs, QWidget* parent)
    : PlivanDialog(QStringLiteral("Geçmişten Baskı İşi Seç"), QStringLiteral("gecmis"), parent),
      jobs_(std::move(jobs)) {
  setObjectName(QStringLiteral("printJobPickerDialog"));
  setMinimumSize(520, 420);
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("printJobList"));
  list_->setAccessibleName(QStringLiteral("Geçmişten Baskı İşi Seç"));
  list_->setUniformItemSizes(true);
  list_->setSpacing(2);
  // Grams are rounded to whole numbers and grouped with Turkish separators; for example 1234.6
  // becomes 1235, shown as 1.235.
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  for (const PrintJobEntity& job : jobs_) {
    const QString grams = turkish.toString(static_cast<qlonglong>(std::llround(job.totalFilamentGrams)));
    const QString text = job.jobName + QStringLiteral("\t") + order_display::money(job.sellingPriceGross) +
                         QStringLiteral("\n") + order_display::date(job.createdAt) + QStringLiteral(" • ") +
                         job.printerName + QStringLiteral(" • ") + grams + QStringLiteral(" g");
    auto* item = new QListWidgetItem(text, list_);
    // Screen readers get the two visual lines joined by a comma instead of a line break.
    item->setData(Qt::AccessibleTextRole, QString(text).replace(QLatin1Char('\n'), QStringLiteral(", ")));
  }
  // The first row is preselected so the keyboard can activate it at once; an empty list leaves
  // nothing selected.
  if (list_->count() > 0) list_->setCurrentRow(0);
  bodyLayout()->addWidget(list_, 1);
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
}

void PrintJobPickerDialog::choose(int row) {
  // Rows line up one to one with jobs_ because items were appended in that order. An out-of-range
  // row, such as -1 for an item not in the list, is ignored and the dialog stays open.
  if (row < 0 || row >= static_cast<int>(jobs_.size())) return;
  chosen_ = jobs_[static_cast<size_t>(row)];
  accept();
}

}  // namespace plivan
