/*
 * Checks what AppDatabase::openAt does to a database file. A new file gets schema version 6 with
 * twelve tables, the sync columns and one settings row. Files at versions 1 to 5 are copied aside
 * first and then upgraded; versions 6 and above run no schema statement. A failure inside a
 * guarded block ends only that block, while a failed table creation leaves the file unchanged.
 * Other tests cover the lookup indexes made at each open, the path taken from the environment and
 * the single shared handle that only the isolated test environment may reset. The expected schema
 * is written out by hand so a change in the schema code shows up as a difference.
 */
#include "data/database/app_database.h"

#include "base/errors.h"
#include "base/program_instance.h"
#include "data/database/sqlite_error.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data_test_support.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

// The leading comma lets this be appended straight to a column list; every table but sync_metadata
// must end with these three columns.
const QString kSync = QStringLiteral(",guncelleme_zamani,silindi,cihaz_id");

// Column order of every table of a new file, written out independently of the schema code.
const std::pair<const char*, const char*> kNewSchema[] = {
    {"printers",
     "id,name,brand_model,power_watts,purchase_price,lifespan_hours,hourly_depreciation,"
     "annual_maintenance_cost,annual_working_hours,nozzle_diameter,notes,created_at,updated_at"},
    {"materials",
     "id,name,brand,type,color,density,spool_weight_grams,spool_empty_weight_grams,spool_price,created_at,"
     "updated_at"},
    {"hardware_presets", "id,name,unit_price,category,notes,created_at,updated_at"},
    {"consumables",
     "id,name,price,lifespan_hours,printer_id,used_hours,warning_threshold_hours,created_at,updated_at"},
    {"app_settings",
     "id,profile_name,electricity_kwh_price,electricity_note,default_labor_hourly_rate,"
     "default_machine_supervision_rate,is_vat_enabled,vat_rate,is_marketplace_enabled,commission_rate,fixed_"
     "fee,"
     "commission_base,commission_vat_is_cost,commission_vat_rate,monthly_fixed_expenses,monthly_print_hours,"
     "business_name,business_phone,business_email,updated_at"},
    {"print_jobs",
     "id,job_name,customer_name,printer_id,printer_name,print_time_hours,manual_labor_hours,"
     "total_filament_grams,failure_rate,status,notes,created_at,input_snapshot_json,result_snapshot_json,"
     "subtotal,risk_cost,selling_price_net,selling_price_gross,net_profit,profit_margin_percent,markup_"
     "percent,"
     "source_file_name,source_type"},
    {"sync_metadata", "anahtar,deger"},
    {"spools",
     "id,material_id,name,initial_weight_grams,spool_empty_weight_grams,purchase_date,purchase_price,status,"
     "low_stock_threshold_grams,notes,created_at,updated_at"},
    {"stock_movements", "id,spool_id,type,grams,print_job_id,notes,created_at,updated_at"},
    {"customers", "id,name,phone,email,address,notes,status,created_at,updated_at"},
    {"orders",
     "id,order_number,customer_id,customer_name,title,status,payment_status,total_price,total_cost,paid_"
     "amount,"
     "order_date,delivery_date,notes,is_archived,created_at,updated_at"},
    {"order_items",
     "id,order_id,print_job_id,description,quantity,unit_price,total_price,unit_cost,total_cost,notes,"
     "created_at,"
     "updated_at"},
};

// Keeps the array's order, and the first test compares it with tableNames() as an ordered list, so
// the array must list tables in the order the database reports them.
QStringList allTables() {
  QStringList names;
  for (const auto& [table, columns] : kNewSchema) names.append(QString::fromLatin1(table));
  return names;
}

class AppDatabaseTest : public DataTest {
 protected:
  // Joined with commas so the result compares directly with the strings in kNewSchema.
  QString columns(SqliteDatabase& db, const char* table) {
    return db.columnNames(QString::fromLatin1(table)).join(QLatin1Char(','));
  }
  // Backup copies are recognised only by the ".backup-v" part of their file name.
  QStringList backups() { return filesInDir().filter(QStringLiteral(".backup-v")); }
};

TEST_F(AppDatabaseTest, NewFileGetsTheWholeSchemaAndTheSettingsRow) {
  auto db = AppDatabase::openAt(filePath(), clock_);
  EXPECT_EQ(db->userVersion(), 6);
  EXPECT_EQ(db->tableNames(), allTables());
  for (const auto& [table, expected] : kNewSchema) {
    const QString sync = QString::fromLatin1(table) == QStringLiteral("sync_metadata") ? QString() : kSync;
    EXPECT_EQ(columns(*db, table), QString::fromLatin1(expected) + sync) << table;
  }
  const auto settings = db->query(QStringLiteral("app_settings"));
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0][QStringLiteral("id")].toText(), QStringLiteral("default_settings"));
  EXPECT_EQ(settings[0][QStringLiteral("profile_name")].toText(), QStringLiteral("Genel Atölye Ayarları"));
  // Integer 0 and real 3.5 are compared as typed values, so a stored type change would fail even
  // if the number looked the same.
  EXPECT_EQ(settings[0][QStringLiteral("is_vat_enabled")], Value(0LL));
  EXPECT_EQ(settings[0][QStringLiteral("electricity_kwh_price")], Value(3.5));
  EXPECT_TRUE(settings[0][QStringLiteral("business_name")].isNull());
  EXPECT_TRUE(backups().isEmpty());
  // Foreign-key enforcement is expected to be off on this connection, even though the schema
  // declares the keys checked below.
  EXPECT_EQ(db->rawQuery(QStringLiteral("PRAGMA foreign_keys")).front().value(0).toInt(), 0);
}

TEST_F(AppDatabaseTest, NewFileHasTheDeclaredDefaultsAndForeignKeys) {
  auto db = AppDatabase::openAt(filePath(), clock_);
  const struct {
    const char* table;
    const char* column;
    const char* type;
    int notNull;
    // SQLite keeps defaults as their SQL text, so text defaults include their quotes, for example
    // 'completed', and a column with no default yields SQL NULL.
    const char* defaultValue;  // as SQLite keeps it; nullptr for none
  } columnCases[] = {
      {"materials", "color", "TEXT", 0, "'Varsayılan'"},
      {"materials", "spool_weight_grams", "REAL", 0, "1000.0"},
      {"printers", "nozzle_diameter", "REAL", 0, "0.4"},
      {"print_jobs", "status", "TEXT", 1, "'completed'"},
      {"orders", "is_archived", "INTEGER", 1, "0"},
      {"order_items", "quantity", "INTEGER", 1, "1"},
      {"spools", "low_stock_threshold_grams", "REAL", 1, "100.0"},
      {"customers", "cihaz_id", "TEXT", 1, "''"},
      {"app_settings", "updated_at", "TEXT", 1, nullptr},
  };
  for (const auto& c : columnCases) {
    const auto rows = db->rawQuery(
        QStringLiteral("SELECT type, \"notnull\", dflt_value FROM pragma_table_info(?) WHERE name = ?"),
        {QString::fromLatin1(c.table), QString::fromUtf8(c.column)});
    ASSERT_EQ(rows.size(), 1u) << c.table << "." << c.column;
    EXPECT_EQ(rows[0].value(0).toText(), QString::fromLatin1(c.type)) << c.column;
    EXPECT_EQ(rows[0].value(1).toInt(), c.notNull) << c.column;
    EXPECT_EQ(rows[0].value(2), c.defaultValue ? Value(QString::fromUtf8(c.defaultValue)) : Value())
        << c.column;
  }
  // Each key is written as "from>table.to ON_DELETE", sorted by the source column and joined with
  // ';'. An empty string means the table has no foreign keys.
  const struct {
    const char* table;
    const char* keys;
  } foreignKeyCases[] = {
      {"consumables", "printer_id>printers.id SET NULL"},
      {"spools", "material_id>materials.id CASCADE"},
      {"stock_movements", "print_job_id>print_jobs.id SET NULL;spool_id>spools.id CASCADE"},
      {"orders", "customer_id>customers.id SET NULL"},
      {"order_items", "order_id>orders.id CASCADE;print_job_id>print_jobs.id SET NULL"},
      {"print_jobs", ""},
  };
  for (const auto& c : foreignKeyCases) {
    QStringList keys;
    for (const Row& row : db->rawQuery(QStringLiteral("SELECT \"from\", \"table\", \"to\", on_delete FROM "
                                                      "pragma_foreign_key_list(?) ORDER BY \"from\""),
                                       {QString::fromLatin1(c.table)})) {
      keys.append(row.value(0).toText() + QLatin1Char('>') + row.value(1).toText() + QLatin1Char('.') +
                  row.value(2).toText() + QLatin1Char(' ') + row.value(3).toText());
    }
    EXPECT_EQ(keys.join(QLatin1Char(';')), QString::fromLatin1(c.keys)) << c.table;
  }
}

TEST_F(AppDatabaseTest, OldVersionsAreCopiedAsideAndUpgraded) {
  // The copy name holds the old version as one digit and a timestamp to milliseconds, optionally
  // followed by three more digits.
  const QRegularExpression copyName(
      QStringLiteral(R"(^3d_tornela\.db\.backup-v(\d)-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}(\d{3})?$)"));
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("3d_tornela.db"));
    // Each version is built in its own temporary directory, so exactly one copy is expected per
    // run.
    buildOldDatabase(path, version);
    auto db = AppDatabase::openAt(path, clock_);
    EXPECT_EQ(db->userVersion(), 6);
    EXPECT_EQ(db->tableNames().size(), 12);
    for (const QString& table : allTables()) {
      if (table != QStringLiteral("sync_metadata")) {
        EXPECT_TRUE(db->columnNames(table).join(QLatin1Char(',')).endsWith(kSync)) << table.toStdString();
      }
    }
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("*.backup-v*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const auto match = copyName.match(copies.front());
    ASSERT_TRUE(match.hasMatch()) << copies.front().toStdString();
    EXPECT_EQ(match.captured(1).toInt(), version);
    // The copy still reads as the old version, which shows it was taken before the upgrade touched
    // the file.
    EXPECT_EQ(SqliteDatabase::open(dir.filePath(copies.front()))->userVersion(), version);
    // Rows of the old file read through the records.
    EXPECT_EQ(AppSettingsRepository(*db, clock_).getSettings().profileName, QStringLiteral("Atölyem"));
    const auto jobs = PrintJobRepository(*db, clock_).getAll();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].sourceFileName.has_value());
    EXPECT_EQ(jobs[0].createdAt.toString(), QStringLiteral("2024-05-02T11:30:00.250"));
  }
}

// Starting from version 1, new columns land after the existing ones in this order, followed by the
// sync columns. Existing rows get 0 as their change stamp.
TEST_F(AppDatabaseTest, UpgradedColumnsAreAppendedInOrder) {
  buildOldDatabase(filePath(), 1);
  auto db = AppDatabase::openAt(filePath(), clock_);
  EXPECT_TRUE(
      columns(*db, "app_settings")
          .endsWith(QStringLiteral("updated_at,business_name,business_phone,business_email") + kSync));
  EXPECT_TRUE(columns(*db, "print_jobs")
                  .endsWith(QStringLiteral("markup_percent,source_file_name,source_type") + kSync));
  EXPECT_EQ(db->query(QStringLiteral("printers")).front()[QStringLiteral("guncelleme_zamani")], Value(0LL));
}

TEST_F(AppDatabaseTest, FailedGuardedStatementEndsOnlyItsBlock) {
  buildOldDatabase(filePath(), 2);
  // Adding the column in advance makes the guarded ALTER of the version-3 block fail on a
  // duplicate column.
  SqliteDatabase::open(filePath())
      ->execute(QStringLiteral("ALTER TABLE print_jobs ADD COLUMN source_file_name TEXT"));
  auto db = AppDatabase::openAt(filePath(), clock_);
  // The open still succeeds and reaches version 6, and the tables from later steps all exist.
  EXPECT_EQ(db->userVersion(), 6);
  // The block stopped at its first failure: the second source column never came.
  EXPECT_FALSE(db->columnNames(QStringLiteral("print_jobs")).contains(QStringLiteral("source_type")));
  EXPECT_TRUE(columns(*db, "print_jobs").endsWith(kSync));
  for (const char* table :
       {"sync_metadata", "spools", "stock_movements", "customers", "orders", "order_items"}) {
    EXPECT_TRUE(db->tableNames().contains(QString::fromLatin1(table))) << table;
  }
}

TEST_F(AppDatabaseTest, FailedTableCreationLeavesTheFileAsItWas) {
  buildOldDatabase(filePath(), 3);
  // An index holding the name makes the unguarded creation of that table fail.
  SqliteDatabase::open(filePath())->execute(QStringLiteral("CREATE INDEX spools ON printers (name)"));
  // The failure must propagate as SqliteError, and the checks below expect no partial change: the
  // version, the added stamp column and the new table are all absent.
  EXPECT_THROW(AppDatabase::openAt(filePath(), clock_), SqliteError);
  auto db = SqliteDatabase::open(filePath());
  EXPECT_EQ(db->userVersion(), 3);
  EXPECT_FALSE(db->columnNames(QStringLiteral("printers")).contains(QStringLiteral("guncelleme_zamani")));
  EXPECT_FALSE(db->tableNames().contains(QStringLiteral("sync_metadata")));
}

TEST_F(AppDatabaseTest, CurrentAndNewerVersionsRunNoSchemaStatement) {
  // The first handle is closed by the inner scope before reopening. Because no schema statement
  // runs, the dropped table stays gone and no copy is made, and even the version-7 file reads as 6
  // afterwards.
  for (const int version : {6, 7}) {
    SCOPED_TRACE(version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("3d_tornela.db"));
    {
      auto db = AppDatabase::openAt(path, clock_);
      db->execute(QStringLiteral("DROP TABLE customers"));
      db->setUserVersion(version);
    }
    auto db = AppDatabase::openAt(path, clock_);
    EXPECT_EQ(db->userVersion(), 6);
    EXPECT_FALSE(db->tableNames().contains(QStringLiteral("customers")));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.backup-v*")}, QDir::Files).isEmpty());
  }
}

// The lookup indexes come with every open of a current or older file; a file missing one of their
// tables still opens, and the ledger sums read the covering index (oldest movement first within
// a spool) instead of the table.
TEST_F(AppDatabaseTest, LookupIndexesAreMadeAtOpen) {
  // Only indexes with the plivan_idx_ prefix are listed, sorted by name, so SQLite's automatic
  // indexes are ignored.
  const auto indexes = [](SqliteDatabase& db) {
    QStringList names;
    for (const Row& row : db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                     "AND name LIKE 'plivan_idx_%' ORDER BY name"))) {
      names << row.value(0).toText();
    }
    return names;
  };
  const QStringList all{QStringLiteral("plivan_idx_order_items_order_id"),
                        QStringLiteral("plivan_idx_orders_customer"),
                        QStringLiteral("plivan_idx_orders_list"),
                        QStringLiteral("plivan_idx_orders_order_date"),
                        QStringLiteral("plivan_idx_print_jobs_created_at"),
                        QStringLiteral("plivan_idx_stock_movements_ledger")};
  // Both a new file and an upgraded version-4 file get all six indexes.
  EXPECT_EQ(indexes(*AppDatabase::openAt(filePath(QStringLiteral("new.db")), clock_)), all);

  buildOldDatabase(filePath(QStringLiteral("v4.db")), 4);
  EXPECT_EQ(indexes(*AppDatabase::openAt(filePath(QStringLiteral("v4.db")), clock_)), all);

  {
    auto db = AppDatabase::openAt(filePath(QStringLiteral("damaged.db")), clock_);
    db->execute(QStringLiteral("DROP TABLE order_items"));
  }
  auto db = AppDatabase::openAt(filePath(QStringLiteral("damaged.db")), clock_);
  // With order_items dropped, the open still succeeds and only that table's index, the first in
  // sorted order, is missing.
  EXPECT_EQ(indexes(*db), all.mid(1));
  QString plan;
  for (const Row& row : db->rawQuery(
           QStringLiteral(
               "EXPLAIN QUERY PLAN SELECT spool_id, SUM(grams) FROM stock_movements WHERE spool_id IN (?, ?) "
               "AND silindi = 0 GROUP BY spool_id"),
           {QStringLiteral("a"), QStringLiteral("b")})) {
    // Column 3 of EXPLAIN QUERY PLAN holds the detail text; all rows are joined so the assertion
    // can search the whole plan.
    plan += row.value(3).toText();
  }
  EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX plivan_idx_stock_movements_ledger")))
      << plan.toStdString();
}

TEST_F(AppDatabaseTest, BackupOfAMissingFileGivesNothing) {
  // A missing source gives an empty result and writes no file into the directory.
  EXPECT_FALSE(AppDatabase::createPreUpgradeBackup(filePath(QStringLiteral("none.db")), 3, clock_));
  EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(AppDatabaseTest, LocationComesFromTheEnvironmentUnlessEmpty) {
  const QByteArray oldHome = qgetenv("HOME");
  // Pointing HOME into the fixture directory keeps the documents location from resolving to the
  // real home folder on platforms that derive it from HOME; the old value is restored at the end.
  qputenv("HOME", dir_.path().toUtf8());
  qputenv("PLIVAN_DB_PATH", filePath(QStringLiteral("x.db")).toUtf8());
  EXPECT_EQ(AppDatabase::databasePath(), filePath(QStringLiteral("x.db")));
  // An empty variable is treated exactly like an unset one and falls back to the documents folder.
  qputenv("PLIVAN_DB_PATH", QByteArray());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(AppDatabase::databasePath(), documents + QStringLiteral("/3d_tornela.db"));
  qunsetenv("PLIVAN_DB_PATH");
  EXPECT_EQ(AppDatabase::databasePath(), documents + QStringLiteral("/3d_tornela.db"));
  qputenv("HOME", oldHome);
}

TEST_F(AppDatabaseTest, InstanceKeepsOneHandleUntilResetInTests) {
  // instance() resolves through this installed program database; the ProgramInstance guard keeps
  // it installed for the rest of the test.
  AppDatabase program(clock_);  // installed as start-up installs the program's database
  const ProgramInstance<AppDatabase> installed(program);
  qputenv("PLIVAN_DB_PATH", filePath(QStringLiteral("a.db")).toUtf8());
  // Each reset drops the shared handle, so the next instance() opens at whatever PLIVAN_DB_PATH
  // says at that moment.
  AppDatabase::resetForTesting();
  SqliteDatabase& first = AppDatabase::instance().database();
  // Repeated calls must return the very same SqliteDatabase object, not a reopened one.
  EXPECT_EQ(&AppDatabase::instance().database(), &first);
  EXPECT_EQ(first.path(), filePath(QStringLiteral("a.db")));
  qputenv("PLIVAN_DB_PATH", filePath(QStringLiteral("b.db")).toUtf8());
  AppDatabase::resetForTesting();
  EXPECT_EQ(AppDatabase::instance().database().path(), filePath(QStringLiteral("b.db")));
  AppDatabase::resetForTesting();
  qunsetenv("PLIVAN_DB_PATH");
  // Outside the isolated test environment the handle cannot be closed.
  qunsetenv("PLIVAN_ISOLATED_TEST");
  // The variable is set back afterwards so later tests still run as isolated.
  EXPECT_THROW(AppDatabase::resetForTesting(), StateError);
  qputenv("PLIVAN_ISOLATED_TEST", "1");
}

}  // namespace
}  // namespace plivan::test
