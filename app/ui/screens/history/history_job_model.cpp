#include "ui/screens/history/history_job_model.h"

#include "data/database/sqlite_database.h"
#include "ui/screens/history/history_texts.h"
#include "ui/ui_logging.h"

#include <exception>

namespace plivan {

namespace {

// The card columns in the order the statement lists them; the index on created_at serves the order.
const QString kPageQuery = QStringLiteral(
    "SELECT id, job_name, customer_name, printer_name, source_file_name, created_at, print_time_hours, "
    "total_filament_grams, selling_price_gross, net_profit, profit_margin_percent FROM print_jobs "
    "ORDER BY created_at DESC LIMIT ? OFFSET ?");

HistoryJobSummary summaryFrom(const Row& row) {
  HistoryJobSummary job;
  job.id = row.value(0).toText();
  job.jobName = row.value(1).toText();
  job.customerName = row.value(2).toText();
  job.printerName = row.value(3).toText();
  job.sourceFileName = row.value(4).toText();
  job.createdAt = LocalDateTime::tryParse(row.value(5).toText()).value_or(LocalDateTime());
  job.printTimeHours = row.value(6).toDouble();
  job.totalFilamentGrams = row.value(7).toDouble();
  job.sellingPriceGross = row.value(8).toDouble();
  job.netProfit = row.value(9).toDouble();
  job.profitMarginPercent = row.value(10).toDouble();
  return job;
}

}  // namespace

HistoryJobModel::HistoryJobModel(SqliteDatabase& database, QObject* parent)
    : QAbstractListModel(parent), database_(database) {}

void HistoryJobModel::reload() {
  beginResetModel();
  pages_.clear();
  count_ = 0;
  try {
    const auto rows = database_.rawQuery(QStringLiteral("SELECT COUNT(*) FROM print_jobs"));
    count_ = rows.empty() ? 0 : static_cast<int>(rows.front().value(0).toInt());
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

void HistoryJobModel::forgetPages() {
  pages_.clear();
  if (count_ > 0) emit dataChanged(index(0), index(count_ - 1));
}

void HistoryJobModel::removeJobRow(int row) {
  if (row < 0 || row >= count_) return;
  beginRemoveRows({}, row, row);
  --count_;
  pages_.clear();
  endRemoveRows();
}

int HistoryJobModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

const HistoryJobModel::Page* HistoryJobModel::page(int number) const {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (it->number != number) continue;
    if (it != pages_.begin()) pages_.splice(pages_.begin(), pages_, it);
    return &pages_.front();
  }
  Page loaded;
  loaded.number = number;
  loaded.rows.reserve(kPageSize);
  ++pageReads_;
  try {
    database_.rawQueryEach(kPageQuery, {kPageSize, number * kPageSize},
                           [&loaded](const Row& row) { loaded.rows.push_back(summaryFrom(row)); });
  } catch (const std::exception& error) {
    // A paint cannot show an error; the next reload reports it.
    qCWarning(plivanUi) << "history page read failed:" << error.what();
    return nullptr;
  }
  pages_.push_front(std::move(loaded));
  while (static_cast<int>(pages_.size()) > kMaxCachedPages) pages_.pop_back();
  return &pages_.front();
}

const HistoryJobSummary* HistoryJobModel::summaryAt(int row) const {
  if (row < 0 || row >= count_) return nullptr;
  const Page* found = page(row / kPageSize);
  if (found == nullptr) return nullptr;
  const auto offset = static_cast<size_t>(row % kPageSize);
  return offset < found->rows.size() ? &found->rows[offset] : nullptr;
}

int HistoryJobModel::cachedRowCount() const {
  int rows = 0;
  for (const Page& cached : pages_) rows += static_cast<int>(cached.rows.size());
  return rows;
}

QVariant HistoryJobModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.parent().isValid()) return {};
  const HistoryJobSummary* job = summaryAt(index.row());
  if (job == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
      return job->jobName;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return accessibleText(*job);
    case IdRole:
      return job->id;
    default:
      return {};
  }
}

QString HistoryJobModel::accessibleText(const HistoryJobSummary& job) {
  QString text = job.jobName;
  if (!job.customerName.isEmpty()) text += QStringLiteral(", müşteri ") + job.customerName;
  text += QStringLiteral(", ") + HistoryTexts::detailLine(job);
  text += QStringLiteral(", ") + HistoryTexts::price(job.sellingPriceGross) + QStringLiteral(", ") +
          HistoryTexts::profitWide(job.netProfit, job.profitMarginPercent);
  return text;
}

}  // namespace plivan
