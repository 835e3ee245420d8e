#pragma once

#include "data/database/sqlite_database.h"
#include "data/models/print_job_summary.h"

#include <vector>

namespace plivan {

// Reads the saved jobs a window at a time for long lists: the count, and one page of card columns,
// newest first (the created_at index serves the order, so a page costs what it holds).
class PrintJobSummaryQuery {
 public:
  explicit PrintJobSummaryQuery(SqliteDatabase& database) : database_(database) {}

  long long count();
  std::vector<PrintJobSummary> page(int limit, int offset);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
