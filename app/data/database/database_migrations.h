#pragma once

#include <QString>

namespace plivan {

class Clock;
class SqliteDatabase;

// Brings a file to the current schema: creates a new one, upgrades versions 1 to 5 step by step.
class DatabaseMigrations {
 public:
  // The whole open sequence in one transaction: version check, pre-upgrade copy, create or
  // upgrade, version stamp. On a failure that is not guarded nothing of it stays. The pre-upgrade
  // copy and the default settings row take the clock's time.
  static void run(SqliteDatabase& database, const Clock& clock);
  // The twelve tables and the default settings row of a new file.
  static void create(SqliteDatabase& database, const Clock& clock);
  // The upgrade blocks for a file stored at `fromVersion`.
  static void upgrade(SqliteDatabase& database, int fromVersion);
};

}  // namespace plivan
