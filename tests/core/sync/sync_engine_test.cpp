/*
 * Drives SyncEngine between two SQLite databases that share one record key. collectLocalChanges on
 * one side seals changed rows into EncryptedSyncRecord values, and applyRemoteChanges on the other
 * opens them, resolves conflicts and writes the rows. The tests pin which rows are collected and
 * in what order, and that values keep their storage classes through the JSON plaintext. They also
 * pin the last-writer-wins rule with its device tie-break, and that any bad record leaves its
 * whole page unwritten. A closing test checks that SyncUpdateNotifier listeners stop hearing once
 * removed.
 */
#include "core/sync/sync_engine.h"

#include "base/errors.h"
#include "base/program_instance.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_integrity_exception.h"
#include "core/sync/sync_update_notifier.h"
#include "sync_test_rows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plivan {
namespace {

using test::PrinterRow;
using test::putPrinter;
using test::rowOf;

// Turns a QString into a UTF-8 std::string so gtest prints readable text on failure.
std::string u8(const QString& text) {
  return text.toStdString();
}

// Members are built in declaration order, so the temporary directory exists before both databases
// open in it, and the shared recordKey is ready before either engine takes it. Destruction runs in
// reverse, so the engines and databases are destroyed before the directory.
class SyncEngineTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::unique_ptr<SqliteDatabase> a = test::openDatabase(dir, QStringLiteral("a.db"));
  std::unique_ptr<SqliteDatabase> b = test::openDatabase(dir, QStringLiteral("b.db"));
  const crypto::SecretBytes recordKey = SyncCrypto::generateCredentials().encryptionKey;
  SyncEngine engineA{*a, recordKey, QStringLiteral("device_A")};
  SyncEngine engineB{*b, recordKey, QStringLiteral("device_B")};

  // A record for printer `id` as device `device` made it at `time`.
  EncryptedSyncRecord remotePrinter(const PrinterRow& row) {
    // Builds the record in a throwaway database so the fixture's own databases stay untouched. An
    // empty device in the row would go out as "unused".
    QTemporaryDir other;
    auto db = test::openDatabase(other, QStringLiteral("remote.db"));
    putPrinter(*db, row);
    auto records = SyncEngine(*db, recordKey, QStringLiteral("unused")).collectLocalChanges(0);
    EXPECT_EQ(records.size(), 1u);
    return records.front();
  }
};

TEST_F(SyncEngineTest, CollectsChangedRowsTableByTableWithTheWholeRow) {
  a->execute(
      QStringLiteral("INSERT INTO customers (id, name, created_at, updated_at, guncelleme_zamani) "
                     "VALUES ('cus_1', 'Ayşe', 'x', 'x', 300)"));
  putPrinter(*a, {QStringLiteral("p_old"), QStringLiteral("Eski"), 100});
  putPrinter(*a, {QStringLiteral("p_never"), QStringLiteral("Hiç"), 0});
  putPrinter(*a, {QStringLiteral("p_1"), QStringLiteral("Ender ₺"), 200, QString(), 0, 1000.0});
  putPrinter(*a, {QStringLiteral("p_del"), QStringLiteral("Silinen"), 250, QStringLiteral("device_Z"), 1});

  // Only rows with guncelleme_zamani above 100 come back, so p_old at exactly 100 and p_never at 0
  // are left out. Records come table by table with printers before customers, so cus_1 at time 300
  // is last even though it is newest.
  const auto records = engineA.collectLocalChanges(100);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(u8(records[0].id), "p_1");
  EXPECT_EQ(u8(records[1].id), "p_del");
  EXPECT_EQ(u8(records[2].id), "cus_1");
  EXPECT_EQ(u8(records[2].tur), "musteri");

  // An empty device ID goes out as this device's; the plaintext keeps the row's own.
  EXPECT_EQ(u8(records[0].cihazId), "device_A");
  EXPECT_EQ(records[0].guncellemeZamani, 200);
  EXPECT_EQ(records[0].silindi, 0);
  EXPECT_EQ(u8(records[1].cihazId), "device_Z");
  EXPECT_EQ(records[1].silindi, 1);

  // The plaintext is the whole row as a JSON object: every column is present, nulls are written
  // out, reals keep a decimal point and non-ASCII text stays unescaped. Columns the PrinterRow
  // does not set still travel with their stored values.
  const std::string plain =
      SyncCrypto::decryptUtf8(records[0].sifreliVeri, recordKey, records[0].associatedData());
  EXPECT_EQ(
      plain,
      R"({"id":"p_1","name":"Ender ₺","brand_model":null,"power_watts":1000.0,"purchase_price":15000.0,)"
      R"("lifespan_hours":5000.0,"hourly_depreciation":null,"annual_maintenance_cost":null,)"
      R"("annual_working_hours":null,"nozzle_diameter":0.4,"notes":null,"created_at":"2026-01-01T10:00:00.000",)"
      R"("updated_at":"2026-01-01T10:00:00.000","guncelleme_zamani":200,"silindi":0,"cihaz_id":""})");
}

TEST_F(SyncEngineTest, RowsTravelWithTheirStorageClasses) {
  putPrinter(*a,
             {QStringLiteral("p_1"), QStringLiteral("Bambu"), 500, QStringLiteral("device_A"), 0, 1000.0});
  EXPECT_EQ(engineB.applyRemoteChanges(engineA.collectLocalChanges(0)), 1);
  const auto there = rowOf(*b, QStringLiteral("printers"), QStringLiteral("p_1"));
  ASSERT_TRUE(there);
  EXPECT_EQ(*there, *rowOf(*a, QStringLiteral("printers"), QStringLiteral("p_1")));
  // Beyond equal rows, the storage classes must match: 1000.0 stays REAL, the integer time stays
  // INTEGER and a NULL stays NULL.
  EXPECT_TRUE(there->value(QStringLiteral("power_watts")).isReal());
  EXPECT_TRUE(there->value(QStringLiteral("guncelleme_zamani")).isInteger());
  EXPECT_TRUE(there->value(QStringLiteral("brand_model")).isNull());
}

// Quotes, back slashes, control characters, huge and inexact reals survive the plaintext.
TEST_F(SyncEngineTest, AwkwardValuesSurviveThePlaintext) {
  // Negative zero, 1e300 and 0.1 + 0.2 (not exactly 0.3) need exact number printing to come back
  // equal. Quotes, back slashes, newlines and the bytes 0x01 and 0x1f need escaping.
  putPrinter(*a,
             {QStringLiteral("p_2"), QStringLiteral("\"tırnak\" \\ ters\n\t\r ₺"), 500, QString(), 0, -0.0});
  // With no WHERE clause this updates every row, which here is only p_2.
  a->execute(QStringLiteral("UPDATE printers SET notes = ?, purchase_price = ?, lifespan_hours = ?"),
             {Value(QStringLiteral("<\x01\x1f>")), Value(1e300), Value(0.1 + 0.2)});
  EXPECT_EQ(engineB.applyRemoteChanges(engineA.collectLocalChanges(0)), 1);
  const auto there = rowOf(*b, QStringLiteral("printers"), QStringLiteral("p_2"));
  const auto here = rowOf(*a, QStringLiteral("printers"), QStringLiteral("p_2"));
  ASSERT_TRUE(there && here);
  for (const char* column : {"name", "notes", "purchase_price", "lifespan_hours", "power_watts"}) {
    EXPECT_EQ(there->value(QString::fromUtf8(column)), here->value(QString::fromUtf8(column))) << column;
  }
  EXPECT_EQ(there->value(QStringLiteral("notes")).toText(), QStringLiteral("<\x01\x1f>"));
  EXPECT_EQ(there->value(QStringLiteral("purchase_price")).toDouble(), 1e300);
}

TEST_F(SyncEngineTest, EmptyDeviceIdArrivesAsTheSendersId) {
  putPrinter(*a, {QStringLiteral("p_1"), QStringLiteral("Bambu"), 500});
  EXPECT_EQ(engineB.applyRemoteChanges(engineA.collectLocalChanges(0)), 1);
  EXPECT_EQ(u8(rowOf(*b, QStringLiteral("printers"), QStringLiteral("p_1"))
                   ->value(QStringLiteral("cihaz_id"))
                   .toText()),
            "device_A");
}

TEST_F(SyncEngineTest, LastWriterWinsWithDeviceTieBreak) {
  struct Case {
    const char* what;
    std::optional<PrinterRow> local;
    PrinterRow remote;
    bool applied;
  };
  const auto P = [](const char* name, long long time, const char* device, long long deleted = 0) {
    return PrinterRow{QStringLiteral("p_1"), QString::fromUtf8(name), time, QString::fromUtf8(device),
                      deleted};
  };
  // A remote record wins when its time is later. On equal times it wins only when its device ID
  // compares greater as a string, so device_2 beats device_10 because '2' sorts after '1'. With
  // equal time and device, the local row is kept.
  const Case cases[] = {
      {"no local row", std::nullopt, P("uzak", 10, "device_1"), true},
      {"remote newer", P("yerel", 10, "device_9"), P("uzak", 11, "device_1"), true},
      {"remote older", P("yerel", 11, "device_1"), P("uzak", 10, "device_9"), false},
      {"equal time, device_2 > device_10", P("yerel", 10, "device_10"), P("uzak", 10, "device_2"), true},
      {"equal time, device_10 < device_2", P("yerel", 10, "device_2"), P("uzak", 10, "device_10"), false},
      {"equal time and device", P("yerel", 10, "device_2"), P("uzak", 10, "device_2"), false},
      {"newer tombstone", P("yerel", 10, "device_2"), P("uzak", 12, "device_1", 1), true},
      // An empty local device ID stands for this device (device_B).
      {"equal time, device_A < own row", P("yerel", 10, ""), P("uzak", 10, "device_A"), false},
      {"equal time, device_C > own row", P("yerel", 10, ""), P("uzak", 10, "device_C"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the table makes each case start from only its own local row.
    b->execute(QStringLiteral("DELETE FROM printers"));
    if (c.local) putPrinter(*b, *c.local);
    // applyRemoteChanges returns the number of records written, so 1 or 0 tells whether the remote
    // record won.
    EXPECT_EQ(engineB.applyRemoteChanges({remotePrinter(c.remote)}), c.applied ? 1 : 0);
    const auto row = rowOf(*b, QStringLiteral("printers"), QStringLiteral("p_1"));
    ASSERT_TRUE(row);
    // Every case that expects the local row to stay also has a local row, so c.local is
    // dereferenced only when it is set.
    const PrinterRow& expected = c.applied ? c.remote : *c.local;
    EXPECT_EQ(row->value(QStringLiteral("name")).toText(), expected.name);
    EXPECT_EQ(row->value(QStringLiteral("guncelleme_zamani")).toInt(), expected.time);
    EXPECT_EQ(row->value(QStringLiteral("cihaz_id")).toText(), expected.device);
    EXPECT_EQ(row->value(QStringLiteral("silindi")).toInt(), expected.deleted);
  }
}

TEST_F(SyncEngineTest, RecordsOfAPageApplyInOrder) {
  const auto first =
      remotePrinter({QStringLiteral("p_1"), QStringLiteral("bir"), 10, QStringLiteral("device_1")});
  const auto second =
      remotePrinter({QStringLiteral("p_1"), QStringLiteral("iki"), 11, QStringLiteral("device_1")});
  // Records of one page apply in sequence: the second, at time 11, sees the first already written
  // and wins over it.
  EXPECT_EQ(engineB.applyRemoteChanges({first, second}), 2);
  EXPECT_EQ(u8(rowOf(*b, QStringLiteral("printers"), QStringLiteral("p_1"))
                   ->value(QStringLiteral("name"))
                   .toText()),
            "iki");
  // In reverse order both lose: second ties on time and device with the stored row, and first is
  // older.
  EXPECT_EQ(engineB.applyRemoteChanges({second, first}), 0);
}

// Every failure leaves the whole page unwritten, including the records before it.
TEST_F(SyncEngineTest, AFailingRecordWritesNothingOfItsPage) {
  const auto good =
      remotePrinter({QStringLiteral("p_good"), QStringLiteral("iyi"), 10, QStringLiteral("device_1")});
  // Seals any plaintext under the right key and associated data, so the record authenticates and
  // its failure comes from reading the plaintext instead.
  const auto seal = [&](const std::string& plaintext, const QString& id) {
    EncryptedSyncRecord r{id, QStringLiteral("yazici"), 10, QStringLiteral("device_1"), 0, {}};
    r.sifreliVeri = SyncCrypto::encryptUtf8(plaintext, recordKey, r.associatedData());
    return r;
  };
  auto tampered =
      remotePrinter({QStringLiteral("p_bad"), QStringLiteral("kötü"), 10, QStringLiteral("device_1")});
  // Changing silindi after sealing changes the associated data, so the record no longer opens.
  tampered.silindi = 1;
  auto unknownType = good;
  unknownType.tur = QStringLiteral("kasa");
  struct Case {
    const char* what;
    EncryptedSyncRecord record;
    std::string message;
  };
  const Case cases[] = {
      {"tampered", tampered,
       "Kayıt bütünlüğü doğrulanamadı (ID: p_bad). Veri kurcalanmış veya bozulmuş olabilir."},
      {"unknown type", unknownType, "Bilinmeyen kayıt türü: kasa"},
      {"not an object", seal("[1,2]", QStringLiteral("p_x")), "Eşitleme kaydının verisi okunamadı (ID: p_x)"},
      {"nested value", seal(R"({"name":{"a":1}})", QStringLiteral("p_y")),
       "Eşitleme kaydının verisi okunamadı (ID: p_y)"},
      {"unknown column", seal(R"({"name":"n","renk":"mavi"})", QStringLiteral("p_z")), ""},
      {"hostile column name", seal(R"({"name\" = 'x', \"notes":"y"})", QStringLiteral("p_w")), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The good record comes first, so finding zero rows afterwards shows it was not kept either.
      engineB.applyRemoteChanges({good, c.record});
      ADD_FAILURE() << "applied";
    } catch (const PlivanError& e) {
      // An empty message only requires that something is thrown, without checking its text; this
      // is used for an unknown column and for a column name that carries quotes.
      if (!c.message.empty()) {
        EXPECT_EQ(e.what(), c.message);
      }
    }
    EXPECT_EQ(test::countRows(*b, QStringLiteral("printers")), 0);
  }
}

// A damaged record stops the page even when the local row would have won anyway.
TEST_F(SyncEngineTest, DamagedRecordFailsEvenWhenItWouldLose) {
  putPrinter(*b, {QStringLiteral("p_1"), QStringLiteral("yerel"), 99, QStringLiteral("device_9")});
  auto old = remotePrinter({QStringLiteral("p_1"), QStringLiteral("uzak"), 10, QStringLiteral("device_1")});
  // Raising the time after sealing breaks authentication. The throw shows the record is checked
  // even though, by time, it would lose to the local row at 99.
  old.guncellemeZamani = 11;
  EXPECT_THROW(engineB.applyRemoteChanges({old}), SyncIntegrityException);
  // The record of another vault fails the same way.
  SyncEngine stranger(*b, SyncCrypto::generateCredentials().encryptionKey, QStringLiteral("device_B"));
  EXPECT_THROW(stranger.applyRemoteChanges({remotePrinter({QStringLiteral("p_2"), QStringLiteral("x"), 5})}),
               SyncIntegrityException);
}

TEST(SyncUpdateNotifierTest, ListenersHearUntilRemoved) {
  int heard = 0;
  QObject context;
  SyncUpdateNotifier program;  // installed as start-up installs the program's notifier
  // ProgramInstance makes program what instance() returns for as long as installed lives.
  const ProgramInstance<SyncUpdateNotifier> installed(program);
  auto& notifier = SyncUpdateNotifier::instance();
  EXPECT_EQ(&notifier, &SyncUpdateNotifier::instance());
  EXPECT_EQ(&notifier, &program);
  // removeListener takes the handle addListener returned; after it, the second notify reaches no
  // one and heard stays at 1.
  const auto connection = notifier.addListener(&context, [&] { ++heard; });
  notifier.notify();
  notifier.removeListener(connection);
  notifier.notify();
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace plivan
