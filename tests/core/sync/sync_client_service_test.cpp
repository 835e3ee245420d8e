/*
 * Drives two sync clients, each with its own SQLite file in a temporary directory, against the
 * loopback test server, so every request and record can be inspected and failures injected per
 * path. Both services store their master key under one fixed name, so SetUp deletes it before each
 * test. The helpers read sync metadata and dump the printers table as text so two devices can be
 * compared for convergence. The cases cover the wire format, conflict rules, tamper and size
 * checks, charsets, failures, redirects and the allowed server addresses.
 */
#include "core/sync/sync_client_service.h"

#include "base/errors.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_metadata.h"
#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_transaction.h"
#include "plivan_build_config.h"
#include "support/run_task.h"
#include "sync_test_rows.h"
#include "sync_test_server.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace plivan {

// Lets googletest print a SyncResult as its JSON form when a comparison fails.
void PrintTo(const SyncResult& result, std::ostream* out) {
  *out << result.toJson().dump();
}

namespace {

using test::PrinterRow;
using test::putPrinter;
using test::SyncTestServer;
using Json = nlohmann::ordered_json;

std::string u8(const QString& text) {
  return text.toStdString();
}

std::vector<Row> printers(SqliteDatabase& db) {
  return db.rawQuery(QStringLiteral("SELECT * FROM printers ORDER BY id"));
}

// The printers table as text with storage classes, for readable comparisons. cihaz_id is left
// out: a row keeps "" (this device) where it was made and the maker's ID elsewhere.
std::string table(SqliteDatabase& db) {
  std::string text;
  for (const Row& row : printers(db)) {
    for (const auto [name, value] : row) {
      if (name == QLatin1String("cihaz_id")) continue;
      // Text is shown as it is and every other value as a number with 17 significant digits, so a
      // rounding difference between two devices still shows up.
      const QString shown = value.isText() ? value.toText() : QString::number(value.toDouble(), 'g', 17);
      // Each value is prefixed by its storage class number, so an integer 1 and a text "1" do not
      // compare equal.
      text += u8(name) + '=' + std::to_string(static_cast<int>(value.type())) + ':' + u8(shown) + ' ';
    }
    text += '\n';
  }
  return text;
}

class SyncClientTest : public ::testing::Test {
 protected:
  void SetUp() override { test::runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName)); }

  SyncClientService device(SqliteDatabase& db, const char* id) {
    auto service =
        SyncClientService::forTesting(db, clock_, QString::fromUtf8(id), server.baseUrl(), &network);
    // Short time limits make the hang cases end in about a second and a half instead of stalling
    // the test.
    service.setTimeLimitsForTesting(std::chrono::milliseconds(1500), std::chrono::milliseconds(1500));
    return service;
  }
  SyncResult run(SyncClientService& service) { return test::runTask(service.sync()); }
  QString metadata(SqliteDatabase& db, const QString& key) {
    return SyncMetadata(db).read(key).value_or(QStringLiteral("<none>"));
  }
  // Device A opens a new vault and pushes `count` printers; B holds the same key.
  SyncCredentials vaultWithPrinters(int count) {
    // IDs are zero-padded to four digits, so ORDER BY id follows creation order. Update times are
    // 1000 + i.
    auto credentials = test::runTask(a.createNewVault());
    for (int i = 0; i < count; ++i) {
      putPrinter(*dbA, {QStringLiteral("p_%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("Yazıcı %1").arg(i), 1000 + i});
    }
    // This first run pushes all the printers, so the server holds one entry per printer, numbered
    // from 1.
    EXPECT_TRUE(run(a).success);
    return credentials;
  }
  static SyncResult errorResult(const char* message) { return SyncResult::error(QString::fromUtf8(message)); }

  SystemClock clock_;
  SyncTestServer server;
  QNetworkAccessManager network;
  QTemporaryDir dir;
  std::unique_ptr<SqliteDatabase> dbA = test::openDatabase(dir, QStringLiteral("a.db"));
  std::unique_ptr<SqliteDatabase> dbB = test::openDatabase(dir, QStringLiteral("b.db"));
  SyncClientService a = device(*dbA, "device_1");
  SyncClientService b = device(*dbB, "device_2");
};

// Having no key and having a key of only spaces both count as not configured. The run then reports
// done(0, 0) without any request.
TEST_F(SyncClientTest, WithoutAKeyNothingIsSent) {
  EXPECT_FALSE(test::runTask(a.isSyncConfigured()));
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  EXPECT_TRUE(server.requests().isEmpty());
  test::runTask(SecureKeyStorage().writeKey(SyncClientService::kMasterKeyName, QStringLiteral("  ")));
  EXPECT_FALSE(test::runTask(a.isSyncConfigured()));
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SyncClientTest, ConnectCreateAndDisconnect) {
  const auto created = test::runTask(a.createNewVault());
  EXPECT_TRUE(test::runTask(a.isSyncConfigured()));
  EXPECT_EQ(metadata(*dbA, SyncMetadata::kVaultId), created.vaultId);

  SyncMetadata(*dbB).write(SyncMetadata::kServerCursor, QStringLiteral("55"));
  // The key is accepted with whitespace around it and a trailing "=" and newline. Connecting
  // resets the cursor (55 before) and the last sync time to 0, so B pulls the vault from the
  // start.
  const auto connected =
      test::runTask(b.connectWithKey(QStringLiteral("  ") + created.masterKeyText + QStringLiteral("=\n")));
  EXPECT_EQ(connected.vaultId, created.vaultId);
  EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kServerCursor)), "0");
  EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kLastSyncTime)), "0");

  // A bad key stores nothing.
  EXPECT_THROW(test::runTask(b.connectWithKey(QStringLiteral("abc"))), ArgumentError);
  // After the rejected key, the stored key is still the one from the earlier connect: trimmed,
  // with its trailing "=" kept.
  EXPECT_EQ(test::runTask(SecureKeyStorage().readKey(SyncClientService::kMasterKeyName)),
            std::optional<QString>(created.masterKeyText + QStringLiteral("=")));

  SyncMetadata(*dbB).write(SyncMetadata::kLastSyncTime, QStringLiteral("77"));
  // Disconnecting clears the key and resets the last sync time (77 before) to 0.
  test::runTask(b.disconnect());
  EXPECT_FALSE(test::runTask(b.isSyncConfigured()));
  EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kLastSyncTime)), "0");
}

TEST_F(SyncClientTest, AnInvalidStoredKeyGivesItsError) {
  test::runTask(SecureKeyStorage().writeKey(SyncClientService::kMasterKeyName, QStringLiteral("kısa")));
  // A stored key of the wrong length fails before any network request is made.
  EXPECT_EQ(run(a), errorResult("Geçersiz eşitleme anahtarı: Ana anahtar tam 32 bayt (256-bit) olmalıdır."));
  EXPECT_TRUE(server.requests().isEmpty());
}

// With no local change, a run makes exactly two requests. The first is the vault call, which
// carries only the ID and the digest of the token, never the token itself. The second is the first
// page, with cursor 0 and limit 100 and the bearer token and vault ID as headers.
TEST_F(SyncClientTest, RequestsHaveTheirWireForm) {
  const auto credentials = test::runTask(a.createNewVault());
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  // No local change: the vault call and one page, no upload.
  ASSERT_EQ(server.requests().size(), 2);
  const auto& vault = server.requests()[0];
  EXPECT_EQ(vault.method, "POST");
  EXPECT_EQ(vault.path, QStringLiteral("/v1/kasa"));
  EXPECT_FALSE(vault.headers.contains("authorization"));
  EXPECT_FALSE(vault.headers.contains("x-kasa-id"));
  EXPECT_EQ(vault.headers.value("content-type"), "application/json");
  EXPECT_EQ(vault.json().dump(),
            Json({{"kasa_id", u8(credentials.vaultId)},
                  {"belirtec_ozeti", u8(SyncCrypto::hashAuthToken(credentials.authToken))}})
                .dump());
  EXPECT_FALSE(vault.body.contains(credentials.authToken.toUtf8()));
  const auto& page = server.requests()[1];
  EXPECT_EQ(page.method, "GET");
  EXPECT_EQ(page.path, QStringLiteral("/v1/degisiklikler"));
  EXPECT_EQ(page.query, QStringLiteral("sonra=0&limit=100"));
  EXPECT_EQ(page.headers.value("authorization"), "Bearer " + credentials.authToken.toUtf8());
  EXPECT_EQ(page.headers.value("x-kasa-id"), credentials.vaultId.toUtf8());

  // The update time is a little ahead of now, so it is newer than the last run's stamp and counts
  // as a local change.
  putPrinter(*dbA, {QStringLiteral("p_1"), QStringLiteral("Ender"), clock_.epochMilliseconds() + 5});
  EXPECT_EQ(run(a).pushedCount, 1);
  // requests[2] is the second run's vault call, so the upload is at index 3 and the page request
  // at index 4.
  const auto* push = &server.requests()[3];
  EXPECT_EQ(push->method, "PUT");
  EXPECT_EQ(push->path, QStringLiteral("/v1/kayitlar"));
  EXPECT_EQ(push->headers.value("authorization"), "Bearer " + credentials.authToken.toUtf8());
  EXPECT_EQ(push->headers.value("x-kasa-id"), credentials.vaultId.toUtf8());
  EXPECT_EQ(push->headers.value("content-type"), "application/json");
  const Json body = push->json();
  ASSERT_EQ(body["kayitlar"].size(), 1u);
  EXPECT_EQ(body["kayitlar"][0]["id"], "p_1");
  // On the wire a record carries the sending device's ID, while the local row keeps its own empty
  // value.
  EXPECT_EQ(body["kayitlar"][0]["cihaz_id"], "device_1");
  EXPECT_EQ(server.requests()[4].query, QStringLiteral("sonra=0&limit=100"));
  // The cursor becomes 1, the sequence number the server gave the one pushed record.
  EXPECT_EQ(u8(metadata(*dbA, SyncMetadata::kServerCursor)), "1");
}

TEST_F(SyncClientTest, TwoDevicesConverge) {
  test::runTask(a.createNewVault());
  putPrinter(*dbA, {QStringLiteral("p_1"), QStringLiteral("A bir"), 1000});
  putPrinter(*dbA, {QStringLiteral("p_2"), QStringLiteral("A iki"), 1001});
  putPrinter(*dbB, {QStringLiteral("p_3"), QStringLiteral("B üç"), 1002});
  // A pushes 2 and pulls its own two back as equal records, which are not counted. B then pushes 1
  // and pulls A's 2, and A finally pulls B's 1.
  EXPECT_EQ(run(a), SyncResult::done(2, 0));  // its own records come back equal and are kept
  EXPECT_EQ(run(b), SyncResult::done(1, 2));
  EXPECT_EQ(run(a), SyncResult::done(0, 1));
  EXPECT_EQ(table(*dbA), table(*dbB));

  // Edits on both sides, a tombstone, a tie at the same millisecond, and a stale record.
  const long long now = clock_.epochMilliseconds() + 1000;
  putPrinter(*dbA, {QStringLiteral("p_1"), QStringLiteral("A yeni"), now});
  // The trailing 1 marks this row as deleted.
  putPrinter(*dbB, {QStringLiteral("p_2"), QStringLiteral("A iki"), now + 1, QString(), 1});
  putPrinter(*dbA, {QStringLiteral("p_3"), QStringLiteral("A'nın üçü"), now + 2});
  putPrinter(*dbB, {QStringLiteral("p_3"), QStringLiteral("B'nin üçü"), now + 2});
  putPrinter(*dbA, {QStringLiteral("p_4"), QStringLiteral("A dört yeni"), now + 5});
  putPrinter(*dbB, {QStringLiteral("p_4"), QStringLiteral("B dört eski"), now + 3});
  EXPECT_TRUE(run(a).success);
  EXPECT_TRUE(run(b).success);
  EXPECT_TRUE(run(a).success);
  EXPECT_TRUE(run(b).success);

  const auto rowsA = printers(*dbA);
  EXPECT_EQ(table(*dbA), table(*dbB));
  ASSERT_EQ(rowsA.size(), 4u);
  const auto name = [&](int i) {
    return u8(rowsA[static_cast<std::size_t>(i)].value(QStringLiteral("name")).toText());
  };
  EXPECT_EQ(name(0), "A yeni");
  EXPECT_EQ(name(1), "A iki");
  EXPECT_EQ(rowsA[1].value(QStringLiteral("silindi")).toInt(), 1);  // the tombstone travels, the row stays
  // When update times are equal, the higher device ID wins, so B's p_3 replaces A's on both sides.
  EXPECT_EQ(name(2), "B'nin üçü");                                  // equal times: device_2 > device_1
  EXPECT_EQ(u8(rowsA[2].value(QStringLiteral("cihaz_id")).toText()), "device_2");
  EXPECT_EQ(name(3), "A dört yeni");  // B's older record was skipped on A
}

// The run reads, seals, opens and merges rows away from the event loop. Another connection locks
// B's file whenever the service receives the vault call (B reads and seals its changes next) or a
// page request (B merges the page next), and only the loop releases it, once B has the answer. A
// run doing that work on the loop's own thread would wait on the lock itself and fail.
TEST_F(SyncClientTest, DatabaseWorkWaitsForTheFileWithoutHoldingTheEventLoop) {
  // 150 printers are written in one transaction. With the 100-record page limit, B later pulls
  // them in two pages.
  const auto credentials = test::runTask(a.createNewVault());
  SqliteTransaction fill(*dbA);
  for (int i = 0; i < 150; ++i)
    putPrinter(*dbA, {QStringLiteral("p_%1").arg(i), QStringLiteral("Yazıcı"), 1000 + i});
  fill.commit();
  ASSERT_EQ(run(a), SyncResult::done(150, 0));  // two pages for B
  test::runTask(b.connectWithKey(credentials.masterKeyText));
  putPrinter(*dbB, {QStringLiteral("b_1"), QStringLiteral("B bir"), 5000});
  // A second connection to B's file, used only to hold an exclusive lock.
  const auto locker = SqliteDatabase::open(dbB->path());
  QObject context;
  int locks = 0;
  // The hook takes the lock when the vault call or a page request arrives; uploads are left alone.
  // It is released only on a later turn of the event loop after the reply has finished.
  server.setRequestHook([&](const test::SyncRequest& request) {
    if (request.method == "PUT") return;
    locker->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    ++locks;
  });
  QObject::connect(&network, &QNetworkAccessManager::finished, &context, [&](QNetworkReply*) {
    QTimer::singleShot(0, &context, [&] {
      if (locker->inTransaction()) locker->execute(QStringLiteral("COMMIT"));
    });
  });

  EXPECT_EQ(run(b), SyncResult::done(1, 150));
  server.setRequestHook({});
  // Three locks: the vault call and the two pages. B still ends with 150 pulled printers plus its
  // own b_1, 151 rows.
  EXPECT_EQ(locks, 3);  // the vault call and two pages
  EXPECT_EQ(test::countRows(*dbB, QStringLiteral("printers")), 151);
  EXPECT_EQ(run(a), SyncResult::done(0, 1));
}

// Pages merged through the run's own connection are announced where the screens listen: on the
// notifier of the connection the service was given.
TEST_F(SyncClientTest, MergedPagesAreAnnouncedOnTheGivenConnection) {
  const auto credentials = vaultWithPrinters(3);
  test::runTask(b.connectWithKey(credentials.masterKeyText));
  QObject context;
  QStringList announced;
  QObject::connect(&dbB->changes(), &DatabaseChangeNotifier::tablesChanged, &context,
                   [&](const QStringList& tables) { announced += tables; });
  EXPECT_EQ(run(b), SyncResult::done(0, 3));
  // Processing events delivers the queued change notifications before they are checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(announced.contains(QStringLiteral("printers"))) << u8(announced.join(u','));

  announced.clear();
  EXPECT_EQ(run(b), SyncResult::done(0, 0));  // nothing new: nothing merged, nothing announced
  QCoreApplication::processEvents();
  EXPECT_FALSE(announced.contains(QStringLiteral("printers"))) << u8(announced.join(u','));
}

// A database without a file cannot be opened a second time: its run reads and merges on the
// window's connection, with the same outcome.
TEST_F(SyncClientTest, ADatabaseInMemorySyncsThroughItsOwnConnection) {
  // An in-memory database has no path for a second connection, and the run still pushes 1 and
  // pulls 3.
  const auto credentials = vaultWithPrinters(3);
  const SystemClock clock;
  const auto memory = AppDatabase::openAt(QStringLiteral(":memory:"), clock);
  auto c = device(*memory, "device_3");
  test::runTask(c.connectWithKey(credentials.masterKeyText));
  putPrinter(*memory, {QStringLiteral("c_1"), QStringLiteral("C bir"), 5000});
  EXPECT_EQ(run(c), SyncResult::done(1, 3));
  EXPECT_EQ(run(a), SyncResult::done(0, 1));
  EXPECT_EQ(table(*memory), table(*dbA));
}

TEST_F(SyncClientTest, ATamperedRecordWritesNothingOfItsPage) {
  const auto credentials = vaultWithPrinters(3);
  test::runTask(b.connectWithKey(credentials.masterKeyText));
  // The second record collected from A's database, sealed under a newly generated key, so it does
  // not belong to this vault.
  const auto stranger = SyncEngine(*dbA, SyncCrypto::generateCredentials().encryptionKey, QStringLiteral("x"))
                            .collectLocalChanges(0)
                            .at(1)
                            .toJson();
  using Tamper = std::function<void(Json&)>;
  // Each case damages the middle of the three stored records in a different way: one bit of the
  // sealed data, the deletion flag, the update time, or the whole record swapped for one sealed
  // under another key. Since the flag and the time are checked too, the whole page is refused.
  const std::pair<const char*, Tamper> cases[] = {
      {"flipped byte",
       [](Json& r) {
         auto data = QByteArray::fromBase64(QByteArray::fromStdString(r["sifreli_veri"].get<std::string>()));
         data[30] = static_cast<char>(data[30] ^ 0x40);
         r["sifreli_veri"] = data.toBase64().toStdString();
       }},
      {"silindi changed",
       [](Json& r) {
         r["silindi"] = 1;
       }},
      {"time changed",
       [](Json& r) {
         r["guncelleme_zamani"] = r["guncelleme_zamani"].get<long long>() + 1;
       }},
      {"another vault's key",
       [&](Json& r) {
         r = stranger;
       }},
  };
  auto& entries = server.entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& [what, tamper] : cases) {
    SCOPED_TRACE(what);
    const Json original = entries[1].record;
    tamper(entries[1].record);
    EXPECT_EQ(run(b),
              errorResult("Eşitleme verisinin bütünlüğü doğrulanamadı (kayıt kurcalanmış veya bozuk)."));
    // Nothing of the page is written, not even the first record before the damaged one. The cursor
    // and last sync time also stay at 0.
    EXPECT_TRUE(printers(*dbB).empty());
    EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kServerCursor)), "0");
    EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kLastSyncTime)), "0");
    // The record is restored before the next case, so each case damages only one thing.
    entries[1].record = original;
  }
  // Once the record is intact again, the same pull succeeds, which shows the failed runs left
  // nothing behind.
  EXPECT_EQ(run(b), SyncResult::done(0, 3));
  EXPECT_EQ(table(*dbA), table(*dbB));
}

TEST_F(SyncClientTest, AnInterruptedPullRepeatsCleanly) {
  const auto credentials = vaultWithPrinters(250);
  test::runTask(b.connectWithKey(credentials.masterKeyText));
  // The second page request is dropped half-way (skip 1).
  server.failRequest(QStringLiteral("/v1/degisiklikler"), {SyncTestServer::Failure::Drop}, 1);
  EXPECT_EQ(run(b), SyncResult::offlineResult());
  // The first page of 100 stays applied, but the cursor is still 0: it is not advanced by the
  // pages written before the failure.
  EXPECT_EQ(printers(*dbB).size(), 100u);  // the first page stays applied
  EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kServerCursor)), "0");

  // The applied page goes back once (newer than B's last run, which never completed); the first
  // page comes again and is skipped as equal, and so are B's own echoes.
  EXPECT_EQ(run(b), SyncResult::done(100, 150));
  EXPECT_EQ(table(*dbA), table(*dbB));
  // 250 pushed by A plus the 100 pushed back by B gives sequence 350.
  EXPECT_EQ(u8(metadata(*dbB, SyncMetadata::kServerCursor)), "350");
  EXPECT_EQ(run(b), SyncResult::done(0, 0));
}

// Each case queues one failure on one path and expects the matching result. Hangs and drops count
// as offline; a non-success status is reported with its code; unreadable or malformed pages and a
// cursor that does not advance become errors.
TEST_F(SyncClientTest, FailuresBecomeResults) {
  using Failure = SyncTestServer::Failure;
  struct Case {
    const char* what;
    const char* path;
    Failure failure;
    SyncResult expected;
  };
  const Case cases[] = {
      {"vault 403", "/v1/kasa", {Failure::Status, 403}, errorResult("Sunucu kasa bağlantı hatası: 403")},
      {"vault 500", "/v1/kasa", {Failure::Status, 500}, errorResult("Sunucu kasa bağlantı hatası: 500")},
      {"vault hangs", "/v1/kasa", {Failure::Hang}, SyncResult::offlineResult()},
      {"vault dropped", "/v1/kasa", {Failure::Drop}, SyncResult::offlineResult()},
      {"upload 413",
       "/v1/kayitlar",
       {Failure::Status, 413},
       errorResult("Kayıtlar sunucuya yüklenemedi: 413")},
      {"upload hangs", "/v1/kayitlar", {Failure::Hang}, SyncResult::offlineResult()},
      {"page 401",
       "/v1/degisiklikler",
       {Failure::Status, 401},
       errorResult("Sunucudan değişiklikler alınamadı: 401")},
      {"page hangs", "/v1/degisiklikler", {Failure::Hang}, SyncResult::offlineResult()},
      {"page not JSON",
       "/v1/degisiklikler",
       {Failure::Status, 200, "<html>"},
       errorResult("Eşitleme sırasında hata oluştu: Sunucu yanıtı okunamadı.")},
      {"record unreadable",
       "/v1/degisiklikler",
       {Failure::Status, 200, R"({"kayitlar":[{"id":"x"}]})"},
       errorResult(
           "Eşitleme sırasında hata oluştu: Eşitleme kaydı okunamadı: \"tur\" alanı eksik veya hatalı.")},
      {"unknown type",
       "/v1/degisiklikler",
       {Failure::Status, 200,
        R"({"kayitlar":[{"id":"x","tur":"kasa","guncelleme_zamani":1,"sifreli_veri":"x"}]})"},
       errorResult("Eşitleme sırasında hata oluştu: Bilinmeyen kayıt türü: kasa")},
      {"cursor stuck",
       "/v1/degisiklikler",
       {Failure::Status, 200, R"({"kayitlar":[],"kalan_var":true})"},
       errorResult("Eşitleme sırasında hata oluştu: Sunucu değişiklik imlecini ilerletmedi.")},
  };
  test::runTask(a.createNewVault());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The printer is rewritten on every case with an update time well ahead of now, and the last
    // sync time is reset to 0. Each run therefore has something to upload and reaches the upload
    // route.
    putPrinter(*dbA, {QStringLiteral("p_1"), QStringLiteral("Ender"), clock_.epochMilliseconds() + 100000});
    SyncMetadata(*dbA).write(SyncMetadata::kLastSyncTime, QStringLiteral("0"));
    server.failRequest(QString::fromUtf8(c.path), c.failure);
    EXPECT_EQ(run(a), c.expected);
    // Whatever failed, the last sync time stays 0: a run that does not complete never records
    // itself as done.
    EXPECT_EQ(u8(metadata(*dbA, SyncMetadata::kLastSyncTime)), "0");
  }
}

// The bearer token never follows a redirect to another address.
TEST_F(SyncClientTest, RedirectsAreNotFollowed) {
  // A second server that nothing should contact. The 307 points the page request at it.
  SyncTestServer elsewhere;
  test::runTask(a.createNewVault());
  SyncTestServer::Failure redirect{SyncTestServer::Failure::Status, 307};
  redirect.location = (elsewhere.baseUrl() + QStringLiteral("/v1/degisiklikler?sonra=0&limit=100")).toUtf8();
  server.failRequest(QStringLiteral("/v1/degisiklikler"), redirect);
  EXPECT_EQ(run(a), errorResult("Sunucudan değişiklikler alınamadı: 307"));
  // The client reports the 307 as a failed page, and the other server never gets a request, so the
  // token is never sent there.
  EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// A page may hold up to 16 MiB; one byte more is refused before anything of it is applied.
TEST_F(SyncClientTest, PagesAreCappedInSize) {
  // The cap is 16 << 20 = 16,777,216 bytes.
  constexpr qsizetype kCap = qsizetype{16} << 20;
  const auto pageOfSize = [](qsizetype size) {
    const QByteArray open = R"({"kayitlar":[],"yeni_imlec":9,"dolgu":")";
    const QByteArray close = R"("})";
    // The page is padded with spaces inside a string field so its total length is exactly the
    // given size.
    return open + QByteArray(size - open.size() - close.size(), ' ') + close;
  };
  const std::pair<qsizetype, SyncResult> cases[] = {
      {kCap, SyncResult::done(0, 0)},
      {kCap + 1, errorResult("Eşitleme sırasında hata oluştu: Sunucudan gelen eşitleme sayfası çok büyük (en "
                             "çok 16 MB kabul edilir).")},
  };
  test::runTask(a.createNewVault());
  for (const auto& [size, expected] : cases) {
    SCOPED_TRACE(size);
    SyncMetadata(*dbA).write(SyncMetadata::kServerCursor, QStringLiteral("0"));
    server.failRequest(QStringLiteral("/v1/degisiklikler"),
                       {SyncTestServer::Failure::Status, 200, pageOfSize(size)});
    EXPECT_EQ(run(a), expected);
    // At exactly the cap the page is accepted and its cursor of 9 is stored. One byte more is
    // refused, and the cursor stays at 0.
    EXPECT_EQ(u8(metadata(*dbA, SyncMetadata::kServerCursor)), expected.success ? "9" : "0");
  }
}

TEST_F(SyncClientTest, AServiceThatCannotBeReachedIsOffline) {
  // Listening and then closing yields a port on which nothing listens.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  auto service = SyncClientService::forTesting(*dbA, clock_, QStringLiteral("device_1"), address, &network);
  // Creating the vault makes no request the test relies on. Both later runs fail to connect and
  // report offline.
  test::runTask(service.createNewVault());
  EXPECT_EQ(run(service), SyncResult::offlineResult());
  EXPECT_TRUE(run(service).offline);
}

TEST_F(SyncClientTest, VaultCreatedAnswerCountsAsSuccess) {
  test::runTask(a.createNewVault());
  EXPECT_EQ(run(a), SyncResult::done(0, 0));  // the service creates the vault: 201
  // A 201 on the vault call of an existing vault is taken as success, just like 200.
  server.failRequest(QStringLiteral("/v1/kasa"), {SyncTestServer::Failure::Status, 201});
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
}

TEST_F(SyncClientTest, PageFieldsAndCharsets) {
  const auto credentials = test::runTask(a.createNewVault());
  // A record whose ID needs the declared charset to survive.
  QTemporaryDir other;
  auto source = test::openDatabase(other, QStringLiteral("c.db"));
  // The ID holds letters outside ASCII, so it comes back intact only if the body is decoded with
  // the declared charset. device_9 is the row's device ID.
  putPrinter(*source, {QStringLiteral("ç_ö"), QStringLiteral("Çözüm"), 500, QStringLiteral("device_9")});
  const auto record =
      SyncEngine(*source, credentials.encryptionKey, QStringLiteral("x")).collectLocalChanges(0);
  const QString body = QString::fromStdString(
      Json({{"kayitlar", Json::array({record.at(0).toJson()})}, {"yeni_imlec", 7.9}}).dump());
  struct Case {
    const char* contentType;
    QStringConverter::Encoding encoding;
  };
  const Case cases[] = {
      {"application/json; charset=utf-8", QStringConverter::Utf8},
      {"application/json; charset=\"ISO-8859-1\"", QStringConverter::Latin1},
      {"application/json", QStringConverter::Latin1},
      {"application/json;charset=UTF-16", QStringConverter::Utf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentType);
    // Each case starts with an empty table and cursor 3, so every case must pull and store the
    // record again.
    dbA->execute(QStringLiteral("DELETE FROM printers"));
    SyncMetadata(*dbA).write(SyncMetadata::kServerCursor, QStringLiteral("3"));
    QStringEncoder encode(c.encoding);
    server.failRequest(QStringLiteral("/v1/degisiklikler"),
                       {SyncTestServer::Failure::Status, 200, encode.encode(body), c.contentType});
    EXPECT_EQ(run(a), SyncResult::done(0, 1));
    EXPECT_EQ(server.requests().last().query, QStringLiteral("sonra=3&limit=100"));
    // 7.9 is truncated to 7. Without kalan_var the run stops after this one page.
    EXPECT_EQ(u8(metadata(*dbA, SyncMetadata::kServerCursor)), "7");  // truncated; no kalan_var ends it
    ASSERT_EQ(printers(*dbA).size(), 1u);
    EXPECT_EQ(u8(printers(*dbA)[0].value(QStringLiteral("id")).toText()), "ç_ö");
  }
  // Without "yeni_imlec" the cursor stays.
  server.failRequest(QStringLiteral("/v1/degisiklikler"), {SyncTestServer::Failure::Status, 200, "{}"});
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  EXPECT_EQ(u8(metadata(*dbA, SyncMetadata::kServerCursor)), "7");
}

TEST_F(SyncClientTest, DeletingTheVault) {
  using Failure = SyncTestServer::Failure;
  // Without a key there is nothing to delete, so it returns false and sends nothing.
  EXPECT_FALSE(test::runTask(a.deleteVaultOnServer()));  // no key
  EXPECT_TRUE(server.requests().isEmpty());

  const auto credentials = vaultWithPrinters(1);
  server.failRequest(QStringLiteral("/v1/kasa"), {Failure::Status, 500});
  // A failed status or a hang returns false and leaves the device configured, so the deletion can
  // be tried again.
  EXPECT_FALSE(test::runTask(a.deleteVaultOnServer()));
  EXPECT_TRUE(test::runTask(a.isSyncConfigured()));
  server.failRequest(QStringLiteral("/v1/kasa"), {Failure::Hang});
  EXPECT_FALSE(test::runTask(a.deleteVaultOnServer()));

  EXPECT_TRUE(test::runTask(a.deleteVaultOnServer()));
  const auto& request = server.requests().last();
  EXPECT_EQ(request.method, "DELETE");
  EXPECT_EQ(request.headers.value("authorization"), "Bearer " + credentials.authToken.toUtf8());
  EXPECT_EQ(request.headers.value("x-kasa-id"), credentials.vaultId.toUtf8());
  // The DELETE carries no body, hence no content type.
  EXPECT_FALSE(request.headers.contains("content-type"));
  EXPECT_FALSE(server.hasVault(credentials.vaultId));
  EXPECT_FALSE(test::runTask(a.isSyncConfigured()));

  test::runTask(a.connectWithKey(credentials.masterKeyText));
  // After reconnecting with the same key, the server answers 404 because the vault is gone. That
  // counts as success, and the device is unconfigured again.
  EXPECT_TRUE(test::runTask(a.deleteVaultOnServer()));  // 404: already gone
  EXPECT_FALSE(test::runTask(a.isSyncConfigured()));
}

// Only https to the two build-time endpoint hosts is allowed. Surrounding spaces, a trailing
// slash, an explicit port 443, any letter case and a path are all accepted. Plain http, another
// port, a host that only begins with an endpoint name, an endpoint name placed after the real
// host, and text that is not a URL are refused.
TEST(SyncServerAddressTest, OnlyTheServiceEndpointsOverHttps) {
  const QString primary = QUrl(QString::fromUtf8(build::kPrimaryEndpoint)).host();
  const QString fallback = QUrl(QString::fromUtf8(build::kFallbackEndpoint)).host();
  const std::pair<QString, bool> cases[] = {
      {QStringLiteral("https://") + primary, true},
      {QStringLiteral(" https://") + fallback + QStringLiteral("/ "), true},
      {QStringLiteral("https://") + primary + QStringLiteral(":443"), true},
      {QStringLiteral("HTTPS://") + primary.toUpper() + QStringLiteral("/v1"), true},
      {QStringLiteral("http://") + primary, false},
      {QStringLiteral("https://") + primary + QStringLiteral(":8443"), false},
      {QStringLiteral("https://evil.example"), false},
      {QStringLiteral("https://") + primary + QStringLiteral(".evil.example"), false},
      {QStringLiteral("https://user@evil.example#") + primary, false},
      {QStringLiteral("not a url"), false},
  };
  QTemporaryDir dir;
  auto db = test::openDatabase(dir, QStringLiteral("a.db"));
  const SystemClock clock;
  for (const auto& [address, allowed] : cases) {
    SCOPED_TRACE(u8(address));
    EXPECT_EQ(SyncClientService::isAllowedServerUrl(address), allowed);
    if (allowed) {
      EXPECT_NO_THROW(SyncClientService(*db, clock, QStringLiteral("d"), {}, address));
      continue;
    }
    try {
      // Constructing with a refused address throws an ArgumentError whose message shows the given
      // address and both allowed hosts.
      SyncClientService(*db, clock, QStringLiteral("d"), {}, address);
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("İzin verilmeyen sunucu adresi: ") + address +
                                 QStringLiteral(". Yalnızca https://%1 ve https://%2 adresleri kabul edilir.")
                                     .arg(primary, fallback));
    }
  }
  // Without an address the service uses the primary endpoint.
  EXPECT_EQ(SyncClientService(*db, clock, QStringLiteral("d")).baseUrl(),
            QString::fromUtf8(build::kPrimaryEndpoint));
  // Trailing slashes are stripped from an accepted address.
  EXPECT_EQ(SyncClientService(*db, clock, QStringLiteral("d"), {},
                              QStringLiteral("https://") + primary + QStringLiteral("//"))
                .baseUrl(),
            QStringLiteral("https://") + primary);
}

}  // namespace
}  // namespace plivan
