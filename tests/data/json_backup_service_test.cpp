#include "data/services/json_backup_service.h"
#include "backup_test_support.h"
#include "base/errors.h"
#include "data/repositories/printer_repository.h"
#include "data/services/encryption_service.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan::test {
namespace {

using Json = nlohmann::ordered_json;

class JsonBackupServiceTest : public DataTest {
 protected:
  void SetUp() override {
    source_ = AppDatabase::openAt(filePath(QStringLiteral("source.db")), clock_);
    target_ = AppDatabase::openAt(filePath(QStringLiteral("target.db")), clock_);
  }
  // A workshop with rows of every kind, restored from the fixture.
  void fillSource() { JsonBackupService(*source_, clock_).importBackup(readBackupFixture("workshop.json")); }
  std::unique_ptr<SqliteDatabase> source_;
  std::unique_ptr<SqliteDatabase> target_;
};

// Restored rows are this device's newest change: one stamp, the restore time, on every row.
void expectStampedBetween(SqliteDatabase& db, long long before, long long after) {
  const std::set<long long> stamps = changeStamps(db);
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_GE(*stamps.begin(), before);
  EXPECT_LE(*stamps.begin(), after);
}

TEST_F(JsonBackupServiceTest, PlainAndProtectedBackupsRestoreEveryRowAsStored) {
  fillSource();
  for (const std::optional<QString>& password :
       {std::optional<QString>(), std::optional(QStringLiteral("gizli"))}) {
    SCOPED_TRACE(password.value_or(QStringLiteral("(plain)")).toStdString());
    target_ = AppDatabase::openAt(filePath(QStringLiteral("target-%1.db").arg(password ? 1 : 0)), clock_);
    const std::string file = JsonBackupService(*source_, clock_).exportBackup(password);
    const long long before = clock_.epochMilliseconds();
    const ImportSummary summary = JsonBackupService(*target_, clock_).importBackup(file, password);
    const long long after = clock_.epochMilliseconds();
    EXPECT_EQ(summary, (ImportSummary{2, 1, 1, 1, 1, 2, 2, 2, 2, 1}));
    EXPECT_EQ(storedDataRows(*target_), storedDataRows(*source_));
    expectStampedBetween(*target_, before, after);
  }
}

// Texts that need escaping, Turkish letters, reals in every printed form, a tombstoned profile row
// from sync and change stamps that the restore renews.
void addAwkwardValues(SqliteDatabase& db) {
  db.execute(QStringLiteral("UPDATE printers SET notes = ?, purchase_price = ?, power_watts = ?, "
                            "guncelleme_zamani = 1700000000123, silindi = 1, cihaz_id = 'cihaz-b'"),
             {QString::fromUtf8("Çift \"tırnak\" \\ ters\tsekme\nsatır\x01 ğüşıöç ĞÜŞİÖÇ"), 1e21, 1e-7});
  db.execute(QStringLiteral("UPDATE print_jobs SET notes = ?, subtotal = ?, guncelleme_zamani = 42"),
             {QString::fromUtf8("</script> \u2028 ₺"), -0.1});
  db.execute(QStringLiteral("UPDATE orders SET total_price = 1000.0, notes = ''"));
}

// The file is written row by row; the library reading it and printing it again must give the very
// same text, so nothing in the stream differs from a tree printed by the library.
TEST_F(JsonBackupServiceTest, StreamedFileIsExactlyWhatTheJsonLibraryPrints) {
  fillSource();
  addAwkwardValues(*source_);
  const auto replace = Json::error_handler_t::replace;
  const std::string plain = JsonBackupService(*source_, clock_).exportBackup();
  EXPECT_EQ(Json::parse(plain).dump(2, ' ', false, replace), plain);
  EXPECT_NE(plain.find("\"purchase_price\": 1e+21"), std::string::npos);
  EXPECT_NE(plain.find("\"materials\": [\n"), std::string::npos);

  const Json sealed = Json::parse(JsonBackupService(*source_, clock_).exportBackup(QStringLiteral("parola")));
  const std::string compact = EncryptionService::decrypt(sealed, QStringLiteral("parola"));
  EXPECT_EQ(Json::parse(compact).dump(-1, ' ', false, replace), compact);
  Json fromPlain = Json::parse(plain)["data"];
  Json fromSealed = Json::parse(compact);
  fromPlain.erase("exported_at");
  fromSealed.erase("exported_at");
  EXPECT_EQ(fromSealed, fromPlain);

  // An empty workshop: empty lists print as [] in both forms.
  const std::string empty = JsonBackupService(*target_, clock_).exportBackup();
  EXPECT_EQ(Json::parse(empty).dump(2, ' ', false, replace), empty);
  EXPECT_NE(empty.find("\"printers\": [],"), std::string::npos);
}

// `sqlite3 FILE .dump` of the backed-up file and of the restored one hold the same lines (the
// restore writes rows in list order, so only the line order may differ) once the sync stamps are
// set aside: every restored row carries the restore time, and a restored profile or print-job row
// has no device ID, as after any write of it on this device.
TEST_F(JsonBackupServiceTest, RestoredFileDumpsLikeTheOriginal) {
  fillSource();
  addAwkwardValues(*source_);
  const std::string file = JsonBackupService(*source_, clock_).exportBackup();
  const long long before = clock_.epochMilliseconds();
  JsonBackupService(*target_, clock_).importBackup(file);
  expectStampedBetween(*target_, before, clock_.epochMilliseconds());
  EXPECT_EQ(target_->rawQuery(QStringLiteral("SELECT DISTINCT silindi, cihaz_id FROM printers")).front(),
            (Row{{QStringLiteral("silindi"), Value(1LL)}, {QStringLiteral("cihaz_id"), Value(QString())}}));
  for (SqliteDatabase* db : {source_.get(), target_.get()}) {
    for (const char* table : kBackedUpTables)
      db->execute(QStringLiteral("UPDATE %1 SET guncelleme_zamani = 0").arg(QString::fromLatin1(table)));
  }
  source_->execute(QStringLiteral("UPDATE printers SET cihaz_id = ''"));
  EXPECT_EQ(storedRows(*target_), storedRows(*source_));
  const auto dumpLines = [](const QString& path) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    EXPECT_TRUE(sqlite.waitForFinished(30000));
    QStringList lines = QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.sort();
    return lines;
  };
  const QStringList original = dumpLines(filePath(QStringLiteral("source.db")));
  ASSERT_GT(original.size(), 30);
  EXPECT_EQ(dumpLines(filePath(QStringLiteral("target.db"))), original);
}

// Whatever stamps the file holds (old ones, or none in older and hand-made files), every restored
// row is stamped with the restore time, so the next sync run sends it. silindi stays as the file
// has it; the device ID follows the repositories' writes: cleared for profile and print-job rows,
// kept for the others.
TEST_F(JsonBackupServiceTest, EveryRestoredRowIsStampedWithTheRestoreTime) {
  Json file = Json::parse(readBackupFixture("workshop.json"));
  Json& printer = file["data"]["printers"][1];
  printer["guncelleme_zamani"] = 1700000000123;
  printer["silindi"] = 1;
  printer["cihaz_id"] = "cihaz-b";
  file["data"]["customers"][0].erase("guncelleme_zamani");
  const long long before = clock_.epochMilliseconds();
  JsonBackupService(*target_, clock_).importBackup(file.dump());
  expectStampedBetween(*target_, before, clock_.epochMilliseconds());
  struct Case {
    const char* table;
    const char* id;
    long long silindi;
    const char* cihazId;
  };
  const Case cases[] = {
      {"printers", "1718000000000001", 0, ""},  // no sync keys in the file
      {"printers", "1718000000000002", 1, ""},  // a tombstone stays one
      {"print_jobs", "1740000000000000", 0, ""},
      {"spools", "spool_1740000000000002_456", 0, "cihaz-1"},  // stamped 2024 in the file
      {"stock_movements", "mov_1740000000000002_1", 1, ""},
      {"customers", "cust_1740000000000004_77", 0, ""},  // no stamp in the file
      {"order_items", "item_1740000000000008_1", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto rows = target_->rawQuery(
        QStringLiteral("SELECT silindi, cihaz_id FROM %1 WHERE id = ?").arg(QString::fromLatin1(c.table)),
        {Value(QString::fromLatin1(c.id))});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0), Value(c.silindi));
    EXPECT_EQ(rows[0].value(1), Value(QString::fromLatin1(c.cihazId)));
  }
}

TEST_F(JsonBackupServiceTest, PlainFileHasTheWrapperAndStoredValueKinds) {
  fillSource();
  const std::string text = JsonBackupService(*source_, clock_).exportBackup(QStringLiteral("   "));
  EXPECT_EQ(
      text.rfind("{\n  \"version\": 2,\n  \"app\": \"3d_tornela\",\n  \"encrypted\": false,\n  \"data\": {\n",
                 0),
      0u);
  const Json file = Json::parse(text);
  const Json& data = file["data"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : data.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"exported_at", "printers", "materials", "hardware_presets",
                                            "consumables", "app_settings", "print_jobs", "spools",
                                            "stock_movements", "customers", "orders", "order_items"}));
  EXPECT_EQ(data["print_jobs"][0]["created_at"], "2025-02-20T14:03:07.123456");
  EXPECT_EQ(data["printers"][0]["power_watts"].dump(), "350.0");
  EXPECT_EQ(data["order_items"][0]["quantity"].dump(), "2");
  EXPECT_EQ(data["app_settings"]["is_vat_enabled"].dump(), "1");
  EXPECT_EQ(data["customers"][1]["address"], "İzmir");
  // The fixture's own rows come back the same way they went in; print jobs (like profiles) also
  // carry their stored sync columns after the map form.
  const Json fixture = Json::parse(readBackupFixture("workshop.json"));
  Json jobs = data["print_jobs"];
  for (Json& job : jobs) {
    EXPECT_TRUE(job["guncelleme_zamani"].is_number_integer());
    for (const char* column : {"guncelleme_zamani", "silindi", "cihaz_id"}) job.erase(column);
  }
  EXPECT_EQ(jobs.dump(), fixture["data"]["print_jobs"].dump());
  // Items carry their sync columns in their map form; the restore renewed the stamp.
  Json items = data["order_items"];
  Json fixtureItems = fixture["data"]["order_items"];
  for (Json* list : {&items, &fixtureItems}) {
    for (Json& item : *list) {
      EXPECT_TRUE(item["guncelleme_zamani"].is_number_integer());
      item.erase("guncelleme_zamani");
    }
  }
  EXPECT_EQ(items.dump(), fixtureItems.dump());
}

TEST_F(JsonBackupServiceTest, ProtectedFileKeysAndTrimmedPassword) {
  fillSource();
  const std::string text = JsonBackupService(*source_, clock_).exportBackup(QStringLiteral("  parola  "));
  const Json file = Json::parse(text);
  EXPECT_EQ(text, file.dump(2));  // two-space indented JSON, as an encoder writes it
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"encrypted", "salt", "iv", "cipherText", "version", "app",
                                            "exported_at"}));
  EXPECT_EQ(file["salt"].get<std::string>().size(), 24u);
  EXPECT_EQ(file["iv"].get<std::string>().size(), 24u);
  const Json data = Json::parse(EncryptionService::decrypt(file, QStringLiteral("parola")));
  EXPECT_EQ(data["printers"].size(), 2u);
  EXPECT_EQ(
      JsonBackupService(*target_, clock_).importBackup(file.dump(), QStringLiteral(" parola\t")).printers, 2);
}

TEST_F(JsonBackupServiceTest, RejectedFilesChangeNothing) {
  fillSource();
  const std::string protectedFile = JsonBackupService(*source_, clock_).exportBackup(QStringLiteral("dogru"));
  JsonBackupService(*target_, clock_).importBackup(protectedFile, QStringLiteral("dogru"));
  // Make the target differ from the file, so a partial restore would show.
  target_->execute(QStringLiteral("DELETE FROM printers WHERE id = '1718000000000002'"));
  const QString before = storedRows(*target_);

  Json damaged = Json::parse(protectedFile);
  damaged["cipherText"] = "!!!not base64";
  Json saltNotText = Json::parse(protectedFile);
  saltNotText["salt"] = 7;
  Json arrayInside = EncryptionService::encrypt("[1,2]", QStringLiteral("dogru"));
  Json notJsonInside = EncryptionService::encrypt("printers", QStringLiteral("dogru"));
  struct Case {
    const char* name;
    std::string text;
    std::optional<QString> password;
    const char* message;
  } cases[] = {
      {"array root", "[{\"printers\": []}]", {}, "Geçersiz yedek dosyası yapısı."},
      {"not json", "{\"printers\": [", {}, "Geçersiz yedek dosyası yapısı."},
      {"no password",
       protectedFile,
       {},
       "Bu yedek dosyası parola ile korunmaktadır. Lütfen parolayı giriniz."},
      {"blank password", protectedFile, QStringLiteral("  "),
       "Bu yedek dosyası parola ile korunmaktadır. Lütfen parolayı giriniz."},
      {"wrong password", protectedFile, QStringLiteral("yanlis"), "Hatalı parola veya bozuk dosya."},
      {"bad base64", damaged.dump(), QStringLiteral("dogru"), "Hatalı parola veya bozuk dosya."},
      {"salt not text", saltNotText.dump(), QStringLiteral("dogru"), "Geçersiz şifrelenmiş yedek biçimi."},
      {"array inside", arrayInside.dump(), QStringLiteral("dogru"),
       "Çözülen veri geçerli bir JSON haritası değil."},
      {"text inside", notJsonInside.dump(), QStringLiteral("dogru"),
       "Çözülen veri geçerli bir JSON haritası değil."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      JsonBackupService(*target_, clock_).importBackup(c.text, c.password);
      ADD_FAILURE() << "accepted";
    } catch (const PlivanError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(storedRows(*target_), before);
  }
}

TEST_F(JsonBackupServiceTest, FailingRowEndsRestoreAndKeepsEarlierRows) {
  const std::string text = R"({"printers": [
      {"id": "p1", "name": "Birinci", "power_watts": 100, "purchase_price": 1, "lifespan_hours": 1,
       "created_at": "2025-01-01T00:00:00.000", "updated_at": "2025-01-01T00:00:00.000"},
      {"id": "p2", "name": ["liste"], "power_watts": 100, "purchase_price": 1, "lifespan_hours": 1,
       "created_at": "2025-01-01T00:00:00.000", "updated_at": "2025-01-01T00:00:00.000"},
      {"id": "p3", "name": "Ucuncu", "power_watts": 100, "purchase_price": 1, "lifespan_hours": 1,
       "created_at": "2025-01-01T00:00:00.000", "updated_at": "2025-01-01T00:00:00.000"}],
    "customers": [{"id": "c1", "name": "Sonra", "created_at": "2025-01-01T00:00:00.000",
                   "updated_at": "2025-01-01T00:00:00.000"}]})";
  EXPECT_THROW(JsonBackupService(*target_, clock_).importBackup(text), FormatError);
  // Read through a second connection: the rows before the failure are committed.
  auto reopened = SqliteDatabase::open(filePath(QStringLiteral("target.db")));
  const auto rows = reopened->rawQuery(QStringLiteral("SELECT id, power_watts FROM printers ORDER BY id"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value(0).toText(), QStringLiteral("p1"));
  EXPECT_TRUE(rows[0].value(1).isReal());
  EXPECT_TRUE(reopened->rawQuery(QStringLiteral("SELECT id FROM customers")).empty());
  EXPECT_FALSE(target_->inTransaction());
}

TEST_F(JsonBackupServiceTest, LooseShapesAreAcceptedAndCounted) {
  const std::string printer = R"({"id": "p1", "name": "Tek", "power_watts": 100, "purchase_price": 1,
      "lifespan_hours": 1, "created_at": "2025-01-01T00:00:00.000", "updated_at": "2025-01-01T00:00:00.000"})";
  const std::string material = R"({"id": "m1", "name": "PLA", "spool_price": 500,
      "created_at": "2025-01-01T00:00:00.000", "updated_at": "2025-01-01T00:00:00.000"})";
  struct Case {
    const char* name;
    std::string text;
    int printers;
    int materials;
  } cases[] = {
      {"no wrapper", "{\"printers\": [" + printer + "], \"materials\": [" + material + "]}", 1, 1},
      {"printers is an object", "{\"printers\": " + printer + ", \"materials\": [" + material + "]}", 0, 1},
      {"non-object elements skipped", "{\"data\": {\"printers\": [1, \"x\", null, " + printer + "]}}", 1, 0},
      {"data not an object", "{\"data\": 5, \"materials\": [" + material + "]}", 0, 1},
      {"encrypted not true", "{\"encrypted\": \"yes\", \"printers\": [" + printer + "]}", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto database =
        AppDatabase::openAt(filePath(QString::fromLatin1(c.name) + QStringLiteral(".db")), clock_);
    const ImportSummary summary = JsonBackupService(*database, clock_).importBackup(c.text);
    EXPECT_EQ(summary.printers, c.printers);
    EXPECT_EQ(summary.materials, c.materials);
    EXPECT_EQ(PrinterRepository(*database, clock_).getAll().size(), static_cast<size_t>(c.printers));
  }
}

TEST_F(JsonBackupServiceTest, RestoringTwiceReplacesRowsById) {
  fillSource();
  const std::string text = JsonBackupService(*source_, clock_).exportBackup();
  const ImportSummary first = JsonBackupService(*target_, clock_).importBackup(text);
  const QString once = storedDataRows(*target_);
  EXPECT_EQ(JsonBackupService(*target_, clock_).importBackup(text), first);
  EXPECT_EQ(storedDataRows(*target_), once);
  EXPECT_EQ(
      first.toString(),
      QStringLiteral("Yazıcılar: 2, Malzemeler: 1, Donanımlar: 1, Sarf Parçaları: 1, İşler: 1, Makaralar: 2, "
                     "Stok Hareketleri: 2, Müşteriler: 2, Siparişler: 2, Sipariş Kalemleri: 1"));
}

}  // namespace
}  // namespace plivan::test
