#pragma once

#include "data/models/printer_entity.h"

#include <vector>

namespace plivan {

class Clock;
class LocalDateTime;
class SqliteDatabase;

// Fills each empty profile table (printers, materials, hardware presets, consumables) with its
// example rows. Runs at every start; a table with any row, tombstones included, is left alone.
class DatabaseSeeder {
 public:
  // The example rows are stamped with the clock's time.
  static void seedIfEmpty(SqliteDatabase& database, const Clock& clock);
  // The two example printers, stamped with the given time.
  static std::vector<PrinterEntity> examplePrinters(const LocalDateTime& now);
};

}  // namespace plivan
