#pragma once

namespace plivan {

class SqliteDatabase;

// Fills each empty profile table (printers, materials, hardware presets, consumables) with its
// example rows. Runs at every start; a table with any row, tombstones included, is left alone.
class DatabaseSeeder {
 public:
  static void seedIfEmpty();
  static void seedIfEmpty(SqliteDatabase& database);
};

}  // namespace plivan
