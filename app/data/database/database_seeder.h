#pragma once

#include "data/models/printer_entity.h"

#include <vector>

namespace plivan {

class LocalDateTime;
class SqliteDatabase;

// Fills each empty profile table (printers, materials, hardware presets, consumables) with its
// example rows. Runs at every start; a table with any row, tombstones included, is left alone.
class DatabaseSeeder {
 public:
  static void seedIfEmpty();
  static void seedIfEmpty(SqliteDatabase& database);
  // The two example printers, stamped with the given time.
  static std::vector<PrinterEntity> examplePrinters(const LocalDateTime& now);
};

}  // namespace plivan
