#pragma once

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

  // PLIVAN_DB_PATH when set and not empty, else "3d_tornela.db" in the documents folder.
  static QString databasePath();
  // Opens the file at `path` and runs the whole open sequence on it.
  static std::unique_ptr<SqliteDatabase> openAt(const QString& path);
  // Copies the file aside before an upgrade; the copy's path, or nothing when there was no file
  // or the copy failed.
  static std::optional<QString> createPreUpgradeBackup(const QString& path, int oldVersion);

  // Closes the handle so the next database() opens PLIVAN_DB_PATH afresh. Only allowed in the
  // isolated test environment (PLIVAN_ISOLATED_TEST=1); fails with StateError elsewhere.
  static void resetForTesting();

 private:
  AppDatabase() = default;

  std::unique_ptr<SqliteDatabase> database_;
};

}  // namespace plivan
