#pragma once

#include "core/sync/sync_client_service.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_metadata.h"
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

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace plivan {

inline void PrintTo(const SyncResult& result, std::ostream* out) {
  *out << result.toJson().dump();
}

namespace test {

inline QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// "id=name@time" of every printer, one per line.
inline std::string printers(SqliteDatabase& db) {
  std::string text;
  for (const Row& row :
       db.rawQuery(QStringLiteral("SELECT id, name, guncelleme_zamani FROM printers ORDER BY id")))
    text += (row.value(0).toText() + QLatin1Char('=') + row.value(1).toText() + QLatin1Char('@') +
             QString::number(*row.value(2).integer()) + QLatin1Char('\n'))
                .toStdString();
  return text;
}

// Devices (database files) syncing through real plivan-server processes over HTTPS from a test CA.
// The program reaches a server only at its built-in endpoints or the workshop's own; the in-process
// devices here reach one through the sync client's test constructor, which allows one given
// address, over the program's own network client and TLS stack.
class SyncDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tls_ = server::test::TestCertificates::make(scratch_.path());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(tls_.ca.string())));
    QSslConfiguration::setDefaultConfiguration(configuration);
    runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
  }
  void TearDown() override { QSslConfiguration::setDefaultConfiguration(original_); }

  // A plivan-server over HTTPS with the test certificate and the given storage options.
  std::unique_ptr<ServerProcess> startTlsServer(const QStringList& storage) {
    auto server = std::make_unique<ServerProcess>(
        storage + QStringList{QStringLiteral("--tls-cert"), q(tls_.certificate.string()),
                              QStringLiteral("--tls-key"), q(tls_.key.string())});
    EXPECT_TRUE(server->started()) << server->standardError().toStdString();
    EXPECT_TRUE(server->address().startsWith(QStringLiteral("https://")));
    return server;
  }

  SyncClientService device(SqliteDatabase& db, const char* id, int port) {
    auto service = SyncClientService::forTesting(db, clock_, QString::fromUtf8(id),
                                                 QStringLiteral("https://127.0.0.1:%1").arg(port), &network_);
    service.setTimeLimitsForTesting(std::chrono::milliseconds(20000), std::chrono::milliseconds(20000));
    return service;
  }
  SyncResult run(SyncClientService& service) { return runTask(service.sync()); }

  // What a test does with a device: the program's sync client in this process or a plivan-cli
  // process on the same database file.
  struct Device {
    std::function<QString()> create;  // a new vault; its key
    std::function<void(const QString& key)> connect;
    std::function<SyncResult()> run;
  };
  Device inProcess(SyncClientService& service) {
    return {[&service] { return runTask(service.createNewVault()).masterKeyText; },
            [&service](const QString& key) { runTask(service.connectWithKey(key)); },
            [this, &service] {
              return run(service);
            }};
  }

  // Runs both devices until a round moves nothing (a pulled row newer than a device's last run
  // goes back out once); gives up after a few rounds.
  void settle(const Device& a, const Device& b) {
    for (int round = 0; round < 4; ++round) {
      const SyncResult ra = a.run();
      const SyncResult rb = b.run();
      ASSERT_TRUE(ra.success) << ra.toJson().dump();
      ASSERT_TRUE(rb.success) << rb.toJson().dump();
      if (ra == SyncResult::done(0, 0) && rb == SyncResult::done(0, 0)) return;
    }
    FAIL() << "the devices did not settle";
  }
  void settle(SyncClientService& a, SyncClientService& b) { settle(inProcess(a), inProcess(b)); }

  // A (on dbA_) sets up a vault and pushes, B (on dbB_) connects with its key; both then change rows
  // after their last runs, both change "ortak" (B later, so B's change wins on both), and they run
  // until settled. Returns the vault's key.
  QString setUpChangeOnBothAndConverge(SyncClientService& a, SyncClientService& b) {
    return setUpChangeOnBothAndConverge(inProcess(a), inProcess(b));
  }
  QString setUpChangeOnBothAndConverge(const Device& a, const Device& b) {
    const long long base = clock_.epochMilliseconds() - 100000;
    const QString key = a.create();
    putPrinter(*dbA_, {QStringLiteral("a_1"), QStringLiteral("A bir"), base + 1});
    putPrinter(*dbA_, {QStringLiteral("a_2"), QStringLiteral("A iki"), base + 2});
    putPrinter(*dbA_, {QStringLiteral("ortak"), QStringLiteral("A'nın"), base + 3});
    EXPECT_EQ(a.run(), SyncResult::done(3, 0));

    // The second device takes the key (the process has one key store: the same key is in place).
    b.connect(key);
    putPrinter(*dbB_, {QStringLiteral("b_1"), QStringLiteral("B bir"), base + 4});
    EXPECT_EQ(b.run(), SyncResult::done(1, 3));
    EXPECT_EQ(a.run(), SyncResult::done(0, 1));

    const long long later = std::max(SyncMetadata(*dbA_).readNumber(SyncMetadata::kLastSyncTime),
                                     SyncMetadata(*dbB_).readNumber(SyncMetadata::kLastSyncTime)) +
                            1;
    putPrinter(*dbA_, {QStringLiteral("a_1"), QStringLiteral("A bir, yeni"), later});
    putPrinter(*dbA_, {QStringLiteral("ortak"), QStringLiteral("A'nın yenisi"), later + 1});
    putPrinter(*dbB_, {QStringLiteral("ortak"), QStringLiteral("B'nin yenisi"), later + 2});
    putPrinter(*dbB_, {QStringLiteral("b_2"), QStringLiteral("B iki"), later + 3, {}, 1});
    settle(a, b);
    expectConverged();
    return key;
  }

  // Both databases hold the same printers, with the changes of both devices.
  void expectConverged() {
    const std::string expected = printers(*dbA_);
    EXPECT_EQ(printers(*dbB_), expected);
    EXPECT_NE(expected.find("a_1=A bir, yeni@"), std::string::npos) << expected;
    EXPECT_NE(expected.find("ortak=B'nin yenisi@"), std::string::npos) << expected;
    EXPECT_NE(expected.find("b_2=B iki@"), std::string::npos) << expected;
  }

  // Every record of the vault read page by page straight from the server at `port`, with how
  // often each (type, id) came.
  std::map<std::string, int> vaultContents(const QString& key, int port) {
    const SyncCredentials credentials = SyncCrypto::deriveCredentials(key);
    httplib::SSLClient client("127.0.0.1", port);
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

  // The server keeps one record per row: the newest.
  void expectOneRecordPerRow(const QString& key, int port, std::size_t rows) {
    const auto contents = vaultContents(key, port);
    EXPECT_EQ(contents.size(), rows);
    for (const auto& [id, count] : contents) EXPECT_EQ(count, 1) << id;
  }

  server::test::ScratchFolder scratch_;
  server::test::TestCertificates tls_;
  QSslConfiguration original_ = QSslConfiguration::defaultConfiguration();
  SystemClock clock_;
  QNetworkAccessManager network_;
  QTemporaryDir dir_;
  std::unique_ptr<SqliteDatabase> dbA_ = openDatabase(dir_, QStringLiteral("a.db"));
  std::unique_ptr<SqliteDatabase> dbB_ = openDatabase(dir_, QStringLiteral("b.db"));
};

}  // namespace test
}  // namespace plivan
