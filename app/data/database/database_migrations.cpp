/*
 * Brings an opened file to the current schema inside one transaction. run reads the stored
 * user_version and then takes one of two paths: it creates all tables with a default settings row,
 * or it copies the file aside and applies every upgrade block above the stored version. It then
 * adds any missing indexes and stamps the new version. Guarded statements may fail quietly while
 * the transaction is still alive, so a column or table that already exists does not stop the open.
 */
#include "data/database/database_migrations.h"

#include "data/database/app_database.h"
#include "data/database/database_schema.h"
#include "data/database/sqlite_database.h"
#include "data/database/sqlite_error.h"
#include "data/database/sqlite_transaction.h"
#include "data/models/app_settings_entity.h"

#include <QLoggingCategory>

namespace plivan {

Q_LOGGING_CATEGORY(lcMigrations, "plivan.data.migrations")

namespace {

// A guarded statement may fail (a column that exists, a table that does not); the failure is
// ignored unless SQLite gave up the whole transaction with it.
bool runGuarded(SqliteDatabase& database, const QString& sql) {
  try {
    database.execute(sql);
    return true;
  } catch (const SqliteError& e) {
    // No open transaction here means SQLite abandoned it along with this error, so that failure is
    // passed on instead of ignored.
    if (!database.inTransaction()) throw;
    qCDebug(lcMigrations) << "Ignored upgrade step:" << e.what();
    return false;
  }
}

void runGuardedBlock(SqliteDatabase& database, std::initializer_list<QString> statements) {
  for (const QString& sql : statements) {
    // Stops at the first ignored failure, so the rest of the block is not tried.
    if (!runGuarded(database, sql)) return;
  }
}

void createTable(SqliteDatabase& database, const char* table) {
  database.execute(DatabaseSchema::createStatement(QString::fromUtf8(table)));
}

}  // namespace

void DatabaseMigrations::run(SqliteDatabase& database, const Clock& clock) {
  SqliteTransaction transaction(database);
  const int stored = database.userVersion();
  if (stored == 0) {
    create(database, clock);
  } else if (stored < DatabaseSchema::kVersion) {
    // The copy is taken before any upgrade step, and its result is not checked: a failed copy is
    // only logged and the upgrade goes on.
    AppDatabase::createPreUpgradeBackup(database.path(), stored, clock);
    upgrade(database, stored);
  }
  // A file stamped with a version above kVersion skips create, upgrade and the index pass alike.
  if (stored <= DatabaseSchema::kVersion) {
    // A table missing from a damaged file must not stop the open: its index is left out.
    for (const QString& sql : DatabaseSchema::indexStatements()) runGuarded(database, sql);
  }
  if (stored != DatabaseSchema::kVersion) database.setUserVersion(DatabaseSchema::kVersion);
  transaction.commit();
}

void DatabaseMigrations::create(SqliteDatabase& database, const Clock& clock) {
  for (const QString& table : DatabaseSchema::tableNames()) {
    database.execute(DatabaseSchema::createStatement(table));
  }
  AppSettingsEntity settings;
  settings.updatedAt = clock.now();
  database.insert(QStringLiteral("app_settings"), settings.toMap());
}

void DatabaseMigrations::upgrade(SqliteDatabase& database, int fromVersion) {
  if (fromVersion < 2) {
    runGuardedBlock(database, {QStringLiteral("ALTER TABLE app_settings ADD COLUMN business_name TEXT"),
                               QStringLiteral("ALTER TABLE app_settings ADD COLUMN business_phone TEXT"),
                               QStringLiteral("ALTER TABLE app_settings ADD COLUMN business_email TEXT")});
  }
  if (fromVersion < 3) {
    runGuardedBlock(database, {QStringLiteral("ALTER TABLE print_jobs ADD COLUMN source_file_name TEXT"),
                               QStringLiteral("ALTER TABLE print_jobs ADD COLUMN source_type TEXT")});
  }
  // Blocks add up: a file at version 3 runs this block and the blocks for 5 and 6. The tables that
  // later blocks create are also in syncedTableNames, so their ALTERs here fail on a missing table
  // and are ignored. Their CREATE statements already carry the sync columns.
  if (fromVersion < 4) {
    for (const QString& table : DatabaseSchema::syncedTableNames()) {
      runGuarded(database,
                 QStringLiteral("ALTER TABLE %1 ADD COLUMN guncelleme_zamani INTEGER NOT NULL DEFAULT 0")
                     .arg(table));
      runGuarded(database,
                 QStringLiteral("ALTER TABLE %1 ADD COLUMN silindi INTEGER NOT NULL DEFAULT 0").arg(table));
      runGuarded(database,
                 QStringLiteral("ALTER TABLE %1 ADD COLUMN cihaz_id TEXT NOT NULL DEFAULT ''").arg(table));
    }
    runGuarded(database, DatabaseSchema::createStatement(QStringLiteral("sync_metadata")));
  }
  if (fromVersion < 5) {
    createTable(database, "spools");
    createTable(database, "stock_movements");
  }
  if (fromVersion < 6) {
    createTable(database, "customers");
    createTable(database, "orders");
    createTable(database, "order_items");
  }
}

}  // namespace plivan
