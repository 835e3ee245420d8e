#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"

#include <QString>

#include <memory>
#include <optional>

namespace plivan {

// Owns the program's one database connection for the life of the process. Start-up builds it
// (AppServices); the file opens on first use.
class AppDatabase {
 public:
  // The program's database, once start-up has built it.
  static AppDatabase& instance();
  // `clock` stamps what opening the file writes (the pre-upgrade copy, a new file's settings row).
  explicit AppDatabase(const Clock& clock) : clock_(clock) {}
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // Opens, creates or upgrades the file on the first call; later calls get the same handle.
  SqliteDatabase& database();

  // PLIVAN_DB_PATH when set and not empty, else "3d_tornela.db" in the documents folder.
  static QString databasePath();
  // Opens the file at `path` and runs the whole open sequence on it; `clock` stamps what it writes.
  static std::unique_ptr<SqliteDatabase> openAt(const QString& path, const Clock& clock);
  // Copies the file aside before an upgrade, named with the clock's time; the copy's path, or
  // nothing when there was no file or the copy failed.
  static std::optional<QString> createPreUpgradeBackup(const QString& path, int oldVersion,
                                                       const Clock& clock);

  // Closes the program database's handle so its next database() opens PLIVAN_DB_PATH afresh. Only
  // allowed in the isolated test environment (PLIVAN_ISOLATED_TEST=1); fails with StateError
  // elsewhere.
  static void resetForTesting();

 private:
  const Clock& clock_;
  std::unique_ptr<SqliteDatabase> database_;
};

}  // namespace plivan
