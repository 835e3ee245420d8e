#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"

namespace plivan {

// Writes a small, believable workshop into an empty database: customers' orders of the last six
// months in every status, spools with their ledger. The pictures of the reports tab show it.
void writeReportSample(SqliteDatabase& database, const Clock& clock);

}  // namespace plivan
