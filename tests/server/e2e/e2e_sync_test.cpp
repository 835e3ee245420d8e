#include "core/sync/sync_client_service.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_metadata.h"
#include "fault_proxy.h"
#include "server_process.h"
#include "server_test_support.h"
#include "support/run_task.h"
#include "sync_test_rows.h"

#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace plivan {

inline void PrintTo(const SyncResult& result, std::ostream* out) {
  *out << result.toJson().dump();
}

namespace {

using test::putPrinter;
using test::runTask;

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// "id=name@time" of every printer, one per line.
std::string printers(SqliteDatabase& db) {
  std::string text;
  for (const Row& row :
       db.rawQuery(QStringLiteral("SELECT id, name, guncelleme_zamani FROM printers ORDER BY id")))
    text += (row.value(0).toText() + QLatin1Char('=') + row.value(1).toText() + QLatin1Char('@') +
             QString::number(*row.value(2).integer()) + QLatin1Char('\n'))
                .toStdString();
  return text;
}

// Two devices (two database files) syncing through the real plivan-server over HTTPS from a test
// CA. The program reaches a server only at its built-in endpoints; the devices here reach this one
// through the sync client's test constructor, which allows one given address, over the program's
// own network client and TLS stack.
class EndToEndSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tls_ = server::test::TestCertificates::make(scratch_.path());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(tls_.ca.string())));
    QSslConfiguration::setDefaultConfiguration(configuration);
    startServer();
    proxy_ = std::make_unique<test::FaultProxy>(server_->port());
    runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
  }
  void TearDown() override {
    QSslConfiguration::setDefaultConfiguration(original_);
    if (server_) server_->killHard();
  }

  void startServer() {
    server_ = std::make_unique<test::ServerProcess>(QStringList{
        QStringLiteral("--data"), q((scratch_.path() / "veri").string()), QStringLiteral("--tls-cert"),
        q(tls_.certificate.string()), QStringLiteral("--tls-key"), q(tls_.key.string())});
    ASSERT_TRUE(server_->started()) << server_->standardError().toStdString();
    ASSERT_TRUE(server_->address().startsWith(QStringLiteral("https://")));
    if (proxy_) proxy_->setServerPort(server_->port());
  }

  SyncClientService device(SqliteDatabase& db, const char* id) {
    auto service =
        SyncClientService::forTesting(db, clock_, QString::fromUtf8(id),
                                      QStringLiteral("https://127.0.0.1:%1").arg(proxy_->port()), &network_);
    service.setTimeLimitsForTesting(std::chrono::milliseconds(20000), std::chrono::milliseconds(20000));
    return service;
  }
  SyncResult run(SyncClientService& service) { return runTask(service.sync()); }

  // Runs both devices until a round moves nothing (a pulled row newer than a device's last run
  // goes back out once); gives up after a few rounds.
  void settle(SyncClientService& a, SyncClientService& b) {
    for (int round = 0; round < 4; ++round) {
      const SyncResult ra = run(a);
      const SyncResult rb = run(b);
      ASSERT_TRUE(ra.success) << ra.toJson().dump();
      ASSERT_TRUE(rb.success) << rb.toJson().dump();
      if (ra == SyncResult::done(0, 0) && rb == SyncResult::done(0, 0)) return;
    }
    FAIL() << "the devices did not settle";
  }

  // Every record of the vault read page by page straight from the server, with how often each
  // (type, id) came.
  std::map<std::string, int> vaultContents(const QString& key) {
    const SyncCredentials credentials = SyncCrypto::deriveCredentials(key);
    httplib::SSLClient client("127.0.0.1", server_->port());
    client.set_ca_cert_path(tls_.ca.c_str());
    client.enable_server_certificate_verification(true);
    const httplib::Headers headers{{"Authorization", "Bearer " + credentials.authToken.toStdString()},
                                   {"X-Kasa-Id", credentials.vaultId.toStdString()}};
    std::map<std::string, int> seen;
    long long cursor = 0;
    for (bool more = true; more;) {
      const auto answer =
          client.Get(("/v1/degisiklikler?sonra=" + std::to_string(cursor) + "&limit=100").c_str(), headers);
      if (!answer || answer->status != 200) {
        ADD_FAILURE() << "page read failed";
        break;
      }
      const auto page = nlohmann::json::parse(answer->body);
      for (const auto& record : page["kayitlar"])
        ++seen[record["tur"].get<std::string>() + "/" + record["id"].get<std::string>()];
      cursor = page["yeni_imlec"];
      more = page["kalan_var"];
    }
    return seen;
  }

  static void putManyPrinters(SqliteDatabase& db, const char* prefix, int count, long long time) {
    db.executeScript(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i)
      putPrinter(db, {QStringLiteral("%1_%2").arg(QString::fromUtf8(prefix)).arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("Yazıcı %1 %2").arg(QString::fromUtf8(prefix)).arg(i), time + i});
    db.executeScript(QStringLiteral("COMMIT"));
  }

  server::test::ScratchFolder scratch_;
  server::test::TestCertificates tls_;
  QSslConfiguration original_ = QSslConfiguration::defaultConfiguration();
  std::unique_ptr<test::ServerProcess> server_;
  std::unique_ptr<test::FaultProxy> proxy_;
  SystemClock clock_;
  QNetworkAccessManager network_;
  QTemporaryDir dir_;
  std::unique_ptr<SqliteDatabase> dbA_ = test::openDatabase(dir_, QStringLiteral("a.db"));
  std::unique_ptr<SqliteDatabase> dbB_ = test::openDatabase(dir_, QStringLiteral("b.db"));
};

TEST_F(EndToEndSyncTest, TwoDevicesSetUpAVaultChangeRowsOnBothAndConverge) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  SyncClientService b = device(*dbB_, "device_2");

  const QString key = runTask(a.createNewVault()).masterKeyText;
  putPrinter(*dbA_, {QStringLiteral("a_1"), QStringLiteral("A bir"), base + 1});
  putPrinter(*dbA_, {QStringLiteral("a_2"), QStringLiteral("A iki"), base + 2});
  putPrinter(*dbA_, {QStringLiteral("ortak"), QStringLiteral("A'nın"), base + 3});
  EXPECT_EQ(run(a), SyncResult::done(3, 0));

  // The second device takes the key (the process has one key store: the same key is in place).
  runTask(b.connectWithKey(key));
  putPrinter(*dbB_, {QStringLiteral("b_1"), QStringLiteral("B bir"), base + 4});
  EXPECT_EQ(run(b), SyncResult::done(1, 3));
  EXPECT_EQ(run(a), SyncResult::done(0, 1));

  // Both change rows after their last runs; both change "ortak", B later: B's change wins on both.
  const long long later = std::max(SyncMetadata(*dbA_).readNumber(SyncMetadata::kLastSyncTime),
                                   SyncMetadata(*dbB_).readNumber(SyncMetadata::kLastSyncTime)) +
                          1;
  putPrinter(*dbA_, {QStringLiteral("a_1"), QStringLiteral("A bir, yeni"), later});
  putPrinter(*dbA_, {QStringLiteral("ortak"), QStringLiteral("A'nın yenisi"), later + 1});
  putPrinter(*dbB_, {QStringLiteral("ortak"), QStringLiteral("B'nin yenisi"), later + 2});
  putPrinter(*dbB_, {QStringLiteral("b_2"), QStringLiteral("B iki"), later + 3, {}, 1});
  settle(a, b);

  const std::string expected = printers(*dbA_);
  EXPECT_EQ(printers(*dbB_), expected);
  EXPECT_NE(expected.find("a_1=A bir, yeni@"), std::string::npos) << expected;
  EXPECT_NE(expected.find("ortak=B'nin yenisi@"), std::string::npos) << expected;
  EXPECT_NE(expected.find("b_2=B iki@"), std::string::npos) << expected;
  // The server keeps one record per row: the newest.
  const auto contents = vaultContents(key);
  EXPECT_EQ(contents.size(), 5u);
  for (const auto& [id, count] : contents) EXPECT_EQ(count, 1) << id;

  // Stopped with SIGTERM the server ends cleanly; started again on the same folder it has it all.
  EXPECT_EQ(server_->terminate(), 0) << server_->standardError().toStdString();
  startServer();
  EXPECT_EQ(vaultContents(key).size(), 5u);
  EXPECT_EQ(run(b), SyncResult::done(0, 0));
}

TEST_F(EndToEndSyncTest, AServerKilledInTheMiddleOfAPushLosesAndDoublesNothing) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  const QString key = runTask(a.createNewVault()).masterKeyText;
  constexpr int kRows = 3000;  // about 2 MB pushed in one request
  putManyPrinters(*dbA_, "a", kRows, base);

  proxy_->onUploadOver(1 << 20, [this] { server_->killHard(); });
  const SyncResult broken = run(a);
  ASSERT_TRUE(proxy_->faulted());
  EXPECT_FALSE(broken.success) << broken.toJson().dump();
  EXPECT_TRUE(broken.offline) << broken.toJson().dump();
  EXPECT_EQ(SyncMetadata(*dbA_).readNumber(SyncMetadata::kLastSyncTime), 0);

  startServer();
  EXPECT_EQ(run(a), SyncResult::done(kRows, 0));
  const auto contents = vaultContents(key);
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kRows));
  for (const auto& [id, count] : contents) ASSERT_EQ(count, 1) << id;

  SyncClientService b = device(*dbB_, "device_2");
  runTask(b.connectWithKey(key));
  EXPECT_EQ(run(b), SyncResult::done(0, kRows));
  EXPECT_EQ(printers(*dbB_), printers(*dbA_));
}

TEST_F(EndToEndSyncTest, APushWhoseAnswerIsLostIsSentAgainWithoutDoublingAnything) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  const QString key = runTask(a.createNewVault()).masterKeyText;
  constexpr int kRows = 2000;
  putManyPrinters(*dbA_, "a", kRows, base);

  // The server stores the push; its answer never reaches the device, so the same records arrive
  // again: Qt's HTTP client itself sends a PUT that got no answer once more, and a run that failed
  // would send them in its next run. The server already holds each version and gives none of them
  // a new number, so every record is read once.
  proxy_->swallowAnswerAfterUploadOver(300 * 1024);
  const SyncResult first = run(a);
  ASSERT_TRUE(proxy_->faulted());
  if (!first.success) {
    EXPECT_EQ(run(a), SyncResult::done(kRows, 0));
  } else {
    EXPECT_EQ(first, SyncResult::done(kRows, 0));
  }
  const auto contents = vaultContents(key);
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kRows));
  for (const auto& [id, count] : contents) ASSERT_EQ(count, 1) << id;
  EXPECT_EQ(SyncMetadata(*dbA_).readNumber(SyncMetadata::kServerCursor), kRows);

  SyncClientService b = device(*dbB_, "device_2");
  runTask(b.connectWithKey(key));
  EXPECT_EQ(run(b), SyncResult::done(0, kRows));
  EXPECT_EQ(printers(*dbB_), printers(*dbA_));
}

TEST_F(EndToEndSyncTest, ATruncatedAnswerFailsTheRunAndTheNextRunCompletes) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  const QString key = runTask(a.createNewVault()).masterKeyText;
  constexpr int kRows = 1000;  // ten pages
  putManyPrinters(*dbA_, "a", kRows, base);
  ASSERT_EQ(run(a), SyncResult::done(kRows, 0));

  SyncClientService b = device(*dbB_, "device_2");
  runTask(b.connectWithKey(key));
  proxy_->cutAnswersAfter(40 * 1024);  // a page of 100 printers is larger
  const SyncResult broken = run(b);
  ASSERT_TRUE(proxy_->faulted());
  EXPECT_FALSE(broken.success) << broken.toJson().dump();
  EXPECT_EQ(SyncMetadata(*dbB_).readNumber(SyncMetadata::kServerCursor), 0);

  proxy_->cutAnswersAfter(-1);
  const SyncResult next = run(b);
  EXPECT_TRUE(next.success) << next.toJson().dump();
  EXPECT_EQ(printers(*dbB_), printers(*dbA_));
  EXPECT_EQ(test::countRows(*dbB_, QStringLiteral("printers")),
            test::countRows(*dbA_, QStringLiteral("printers")));
}

}  // namespace
}  // namespace plivan
