#pragma once

#include "base/time/clock.h"
#include "base/time/system_clock.h"
#include "data/database/sqlite_database.h"

#include <QString>

#include <memory>
#include <optional>

namespace plivan {

// Owns the program's one database connection for the life of the process.
class AppDatabase {
 public:
  static AppDatabase& instance();

  // Opens, creates or upgrades the file on the first call; later calls get the same handle.
  SqliteDatabase& database();
  // The clock the program's records are stamped with.
  const Clock& clock() const { return clock_; }

  // PLIVAN_DB_PATH when set and not empty, else "3d_tornela.db" in the documents folder.
  static QString databasePath();
  // Opens the file at `path` and runs the whole open sequence on it; `clock` stamps what it writes.
  static std::unique_ptr<SqliteDatabase> openAt(const QString& path, const Clock& clock);
  // Copies the file aside before an upgrade, named with the clock's time; the copy's path, or
  // nothing when there was no file or the copy failed.
  static std::optional<QString> createPreUpgradeBackup(const QString& path, int oldVersion,
                                                       const Clock& clock);

  // Closes the handle so the next database() opens PLIVAN_DB_PATH afresh. Only allowed in the
  // isolated test environment (PLIVAN_ISOLATED_TEST=1); fails with StateError elsewhere.
  static void resetForTesting();

 private:
  AppDatabase() = default;

  SystemClock clock_;
  std::unique_ptr<SqliteDatabase> database_;
};

}  // namespace plivan
