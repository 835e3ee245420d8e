#pragma once

#include "data/models/print_job_summary.h"

#include "base/time/local_date_time.h"

#include <QAbstractListModel>
#include <QString>

#include <list>
#include <optional>
#include <vector>

namespace plivan {

class SqliteDatabase;

// What a history card shows of one job: the list columns only, never the two snapshot texts.
// A saved job as its card shows it.
struct HistoryJobSummary : PrintJobSummary {};

// The saved jobs, newest first, read one window of rows at a time: the model knows only the row
// count and keeps a few recently shown pages, so a file of 100 000 jobs costs what the visible
// cards cost. A failing read raises the database error from reload(); a page that fails later
// shows empty rows until the next reload.
class HistoryJobModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 64;
  static constexpr int kMaxCachedPages = 6;

  enum Role { SummaryRole = Qt::UserRole + 1, IdRole };

  explicit HistoryJobModel(SqliteDatabase& database, QObject* parent = nullptr);

  // Counts the jobs again and forgets the cached pages; raises what the database raises.
  void reload();
  // Forgets the cached pages and repaints: rows changed but their number did not.
  void forgetPages();
  // Drops the row of a job just deleted without waiting for the next reload.
  void removeJobRow(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The summary at `row`, reading its page when it is not cached; nothing outside the list.
  const HistoryJobSummary* summaryAt(int row) const;
  // Rows currently held in memory, and pages read so far (for the large-data checks).
  int cachedRowCount() const;
  int pageReads() const { return pageReads_; }
  // Turkish text a screen reader says for the card.
  static QString accessibleText(const HistoryJobSummary& job);

 private:
  struct Page {
    int number = 0;
    std::vector<HistoryJobSummary> rows;
  };
  const Page* page(int number) const;

  SqliteDatabase& database_;
  int count_ = 0;
  // Most recently used first.
  mutable std::list<Page> pages_;
  mutable int pageReads_ = 0;
};

}  // namespace plivan
