#include "core/sync/sync_client_service.h"
#include "core/sync/sync_metadata.h"
#include "core/sync/sync_record_type.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/printer_repository.h"
#include "data/services/json_backup_service.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "sync_test_rows.h"
#include "sync_test_server.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace plivan {

inline void PrintTo(const SyncResult& result, std::ostream* out) {
  *out << result.toJson().dump();
}

namespace {

using test::runTask;
using Json = nlohmann::ordered_json;

QString q(const char* text) {
  return QString::fromUtf8(text);
}

std::string workshopBackup() {
  QFile file(test::fixturePath(QStringLiteral("backup/workshop.json")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll().toStdString();
}

QString shownValue(const Value& value) {
  if (value.isReal()) return QString::number(*value.number(), 'g', 17);
  if (value.type() == Value::Type::Integer) return QString::number(*value.integer());
  return value.toText();
}

// Every row of the synchronised tables with its storage classes. cihaz_id is left out: a row keeps
// "" where it was made and the maker's ID elsewhere.
std::string syncedRows(SqliteDatabase& db) {
  std::string text;
  for (const SyncRecordType type : SyncRecordType::values()) {
    text += "## " + type.tableName().toStdString() + '\n';
    for (const Row& row : db.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(type.tableName()))) {
      for (const auto [name, value] : row) {
        if (name == QLatin1String("cihaz_id")) continue;
        const QString shown = shownValue(value);
        text += (name + QLatin1Char('=') + QString::number(static_cast<int>(value.type())) +
                 QLatin1Char(':') + shown + QLatin1Char('|'))
                    .toStdString();
      }
      text += '\n';
    }
  }
  return text;
}

QString textOf(SqliteDatabase& db, const char* table, const char* column, const QString& id) {
  const auto row = test::rowOf(db, QString::fromLatin1(table), id);
  return row ? shownValue(row->value(QString::fromLatin1(column))) : QStringLiteral("<yok>");
}

class RestoreThenSyncTest : public ::testing::Test {
 protected:
  // The fixture's rows: 2 printers, 1 material, 1 preset, 1 consumable, the settings row, 1 job,
  // 2 spools, 2 movements, 2 customers, 2 orders and 1 item.
  static constexpr int kWorkshopRows = 16;
  const QString printerId = q("1718000000000001");
  const QString customerId = q("cust_1740000000000004_77");
  const QString deletedMovement = q("mov_1740000000000002_1");

  void SetUp() override { runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName)); }

  SyncClientService device(SqliteDatabase& db, const char* id) {
    auto service =
        SyncClientService::forTesting(db, clock_, QString::fromUtf8(id), server.baseUrl(), &network);
    service.setTimeLimitsForTesting(std::chrono::milliseconds(3000), std::chrono::milliseconds(3000));
    return service;
  }
  SyncResult run(SyncClientService& service) { return runTask(service.sync()); }
  // A change made in the same millisecond as the last run's stamp would wait for the run after;
  // the user is never that quick, the test could be.
  void waitPastLastRun(SqliteDatabase& db) {
    const long long lastRun = SyncMetadata(db).readNumber(SyncMetadata::kLastSyncTime);
    while (clock_.epochMilliseconds() <= lastRun) {
    }
  }
  // A and B in one vault, both holding the fixture's workshop.
  void syncedWorkshop() {
    JsonBackupService(*dbA, clock_).importBackup(workshopBackup());
    const auto credentials = runTask(a.createNewVault());
    ASSERT_EQ(run(a).pushedCount, kWorkshopRows);
    runTask(b.connectWithKey(credentials.masterKeyText));
    ASSERT_EQ(run(b), SyncResult::done(0, kWorkshopRows));
    ASSERT_EQ(syncedRows(*dbB), syncedRows(*dbA));
  }

  SystemClock clock_;
  test::SyncTestServer server;
  QNetworkAccessManager network;
  QTemporaryDir dir;
  std::unique_ptr<SqliteDatabase> dbA = test::openDatabase(dir, QStringLiteral("a.db"));
  std::unique_ptr<SqliteDatabase> dbB = test::openDatabase(dir, QStringLiteral("b.db"));
  SyncClientService a = device(*dbA, "device_1");
  SyncClientService b = device(*dbB, "device_2");
};

// A goes back to an older backup: the restored rows are A's newest change and reach B, whose
// newer values they replace; the tombstone in the backup stays a tombstone on both.
TEST_F(RestoreThenSyncTest, RestoredValuesReachTheOtherDevice) {
  syncedWorkshop();
  const std::string older = JsonBackupService(*dbA, clock_).exportBackup();

  waitPastLastRun(*dbA);
  PrinterRepository printers(*dbA, clock_);
  for (PrinterEntity printer : printers.getAll()) {
    printer.name += q(" (yeni)");
    printers.insert(printer);
  }
  CustomerRepository customers(*dbA, clock_);
  CustomerEntity customer = *customers.getById(customerId);
  customer.name = q("Ayşe Kaya");
  customers.update(customer);
  AppSettingsRepository settings(*dbA, clock_);
  AppSettingsEntity workshop = settings.getSettings();
  workshop.profileName = q("Yeni Atölye");
  settings.saveSettings(workshop);
  ASSERT_EQ(run(a).pushedCount, 4);
  ASSERT_EQ(run(b).pulledCount, 4);
  ASSERT_EQ(textOf(*dbB, "customers", "name", customerId), q("Ayşe Kaya"));

  waitPastLastRun(*dbA);
  JsonBackupService(*dbA, clock_).importBackup(older);
  EXPECT_EQ(run(a).pushedCount, kWorkshopRows);
  EXPECT_EQ(run(b), SyncResult::done(0, kWorkshopRows));

  EXPECT_EQ(syncedRows(*dbB), syncedRows(*dbA));
  EXPECT_EQ(textOf(*dbB, "printers", "name", printerId), q("Bambu P1S"));
  EXPECT_EQ(textOf(*dbB, "customers", "name", customerId), q("Ayşe Yılmaz"));
  EXPECT_EQ(textOf(*dbB, "app_settings", "profile_name", q("default_settings")), q("Atölye Şişli"));
  for (SqliteDatabase* db : {dbA.get(), dbB.get()}) {
    EXPECT_EQ(textOf(*db, "stock_movements", "silindi", deletedMovement), q("1"));
  }
}

// A hand-made (or older) backup without the sync keys: every row it restores goes out in the next
// run, whatever kind of record it is.
TEST_F(RestoreThenSyncTest, AFileWithoutSyncKeysIsPushedWhole) {
  syncedWorkshop();
  Json file = Json::parse(workshopBackup());
  const auto handMade = [](Json& row) {
    for (const char* column : {"guncelleme_zamani", "silindi", "cihaz_id"}) row.erase(column);
    if (row.contains("name") && row["name"].is_string())
      row["name"] = row["name"].get<std::string>() + " (elle)";
  };
  for (Json& value : file["data"]) {
    if (value.is_object()) handMade(value);
    if (value.is_array()) {
      for (Json& row : value) handMade(row);
    }
  }
  ASSERT_EQ(file.dump().find("guncelleme_zamani"), std::string::npos);

  waitPastLastRun(*dbA);
  JsonBackupService(*dbA, clock_).importBackup(file.dump(2));
  EXPECT_EQ(run(a).pushedCount, kWorkshopRows);
  EXPECT_EQ(run(b), SyncResult::done(0, kWorkshopRows));
  EXPECT_EQ(syncedRows(*dbB), syncedRows(*dbA));
  EXPECT_EQ(textOf(*dbB, "customers", "name", customerId), q("Ayşe Yılmaz (elle)"));
  EXPECT_EQ(textOf(*dbB, "printers", "name", printerId), q("Bambu P1S (elle)"));
  // No silindi in the file: the row is a live one again, here and there.
  EXPECT_EQ(textOf(*dbB, "stock_movements", "silindi", deletedMovement), q("0"));
}

}  // namespace
}  // namespace plivan
