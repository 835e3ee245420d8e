/*
 * Serves the saved jobs to a list view in pages of kPageSize (64) rows, which are read only when
 * needed. The model holds the total count plus at most kMaxCachedPages (6) pages, kept in
 * most-recently-used order. reload() resets the model around a fresh count. data() goes through
 * summaryAt(), which maps a row to a page and an offset, and page() reads any missing page through
 * PrintJobSummaryQuery. forgetPages() and removeJobRow() drop the cache, so the next paint rereads
 * rows from the database.
 */
#include "ui/screens/history/history_job_model.h"

#include "data/database/sqlite_database.h"
#include "data/repositories/print_job_summary_query.h"
#include "ui/screens/history/history_texts.h"
#include "ui/ui_logging.h"

#include <exception>

namespace plivan {

HistoryJobModel::HistoryJobModel(SqliteDatabase& database, QObject* parent)
    : QAbstractListModel(parent), database_(database) {}

void HistoryJobModel::reload() {
  beginResetModel();
  pages_.clear();
  count_ = 0;
  // If counting throws, the reset is still ended before the error is rethrown, so the view is
  // never left inside an open reset; count_ stays 0 and the view shows no rows.
  try {
    count_ = static_cast<int>(PrintJobSummaryQuery(database_).count());
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

void HistoryJobModel::forgetPages() {
  pages_.clear();
  // Signalling every row makes the visible cards repaint and read fresh pages; with no rows it is
  // skipped, since index(-1) would be invalid.
  if (count_ > 0) emit dataChanged(index(0), index(count_ - 1));
}

void HistoryJobModel::removeJobRow(int row) {
  // Rows outside the list are ignored.
  if (row < 0 || row >= count_) return;
  beginRemoveRows({}, row, row);
  --count_;
  // All pages are dropped because every row after the removed one moves up by one, so cached
  // offsets would point at the wrong jobs.
  pages_.clear();
  endRemoveRows();
}

int HistoryJobModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

const HistoryJobModel::Page* HistoryJobModel::page(int number) const {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (it->number != number) continue;
    // A hit is moved to the front with splice, without copying, so the least recently used page is
    // always at the back for eviction.
    if (it != pages_.begin()) pages_.splice(pages_.begin(), pages_, it);
    return &pages_.front();
  }
  Page loaded;
  loaded.number = number;
  loaded.rows.reserve(kPageSize);
  // The read is counted before the query runs, so a failed read is counted too.
  ++pageReads_;
  try {
    // The page starts at number times kPageSize: page 3 starts at row 192.
    for (PrintJobSummary& job : PrintJobSummaryQuery(database_).page(kPageSize, number * kPageSize)) {
      loaded.rows.push_back(HistoryJobSummary{std::move(job)});
    }
  } catch (const std::exception& error) {
    // A paint cannot show an error; the next reload reports it.
    qCWarning(plivanUi) << "history page read failed:" << error.what();
    // Nothing is cached for a failed page, so the next request for it queries again.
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
  // Row 130 maps to page 2, offset 2; a short last page gives nullptr for offsets past its end.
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
  // Rows whose page could not be read return an empty value for every role.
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
  // The customer part is added only when a customer name is set.
  if (!job.customerName.isEmpty()) text += QStringLiteral(", müşteri ") + job.customerName;
  text += QStringLiteral(", ") + HistoryTexts::detailLine(job);
  text += QStringLiteral(", ") + HistoryTexts::price(job.sellingPriceGross) + QStringLiteral(", ") +
          HistoryTexts::profitWide(job.netProfit, job.profitMarginPercent);
  return text;
}

}  // namespace plivan
