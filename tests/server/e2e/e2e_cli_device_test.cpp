#include "e2e_devices.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace plivan {
namespace {

using test::q;

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Devices that are the real plivan-cli, pointed at the workshop's own server with
// PLIVAN_SERVER_URL and keeping their keys in files, syncing with each other or with the program's
// sync client in this process.
//
// The CLI trusts what the program trusts: Qt's OpenSSL backend reads the system's certificate
// folder (/etc/ssl/certs) and ignores SSL_CERT_FILE and SSL_CERT_DIR. A workshop with a CA of its
// own installs it there; the test does the same for the CLI alone, in a mount namespace of its
// own where a folder holding only the test CA is bound over /etc/ssl/certs.
class EndToEndCliDeviceTest : public test::SyncDevicesTest {
 protected:
  void SetUp() override {
    SyncDevicesTest::SetUp();
    server_ = startTlsServer({QStringLiteral("--data"), q((scratch_.path() / "veri").string())});
    ASSERT_TRUE(server_->started());
    const std::filesystem::path trusted = scratch_.path() / "guvenilen";
    std::filesystem::create_directories(trusted);
    std::filesystem::copy_file(tls_.ca, trusted / "test-ca.pem");
    ASSERT_EQ(std::system(("openssl rehash " + trusted.string() + " >/dev/null 2>&1").c_str()), 0);
    trustedFolder_ = q(trusted.string());

    const CliRun probe = launch(QStringLiteral("/bin/true"), {}, {});
    if (probe.exitCode != 0)
      GTEST_SKIP() << "no mount namespace for the CLI's trusted certificates: " << probe.err;
  }

  // Runs `program` in a mount namespace where /etc/ssl/certs holds only the test CA.
  CliRun launch(const QString& program, const QStringList& arguments, const QByteArray& input,
                const QString& database = QStringLiteral("b.db")) {
    QStringList command{QStringLiteral("--mount")};
    if (::geteuid() != 0) command << QStringLiteral("--map-root-user");
    command << QStringLiteral("/bin/sh") << QStringLiteral("-c")
            << QStringLiteral(R"(mount --bind "$0" /etc/ssl/certs && exec "$@")") << trustedFolder_ << program
            << arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PLIVAN_DB_PATH"), dir_.filePath(database));
    environment.insert(QStringLiteral("PLIVAN_SERVER_URL"),
                       QStringLiteral("https://127.0.0.1:%1").arg(server_->port()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("unshare"), command);
    if (!process.waitForStarted(10000)) return {-1, {}, "unshare did not start"};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      return {-1, {}, "timed out"};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
  }
  // `plivan-cli sync ARGUMENTS --key-file FILE` on the database file `database` in dir_, with the
  // key file the device's own.
  CliRun cli(const QString& database, const QStringList& arguments, const QByteArray& input = {}) {
    const QString keyFile = q((scratch_.path() / ("anahtar-" + database.toStdString() + ".txt")).string());
    return launch(
        test::cliPath(),
        QStringList{QStringLiteral("sync")} + arguments + QStringList{QStringLiteral("--key-file"), keyFile},
        input, database);
  }

  // `plivan-cli sync run` as the result it prints.
  SyncResult cliRun(const QString& database) {
    const CliRun ran = cli(database, {QStringLiteral("run")});
    const auto json = nlohmann::json::parse(ran.out, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      ADD_FAILURE() << "exit " << ran.exitCode << ": " << ran.out << ran.err;
      return SyncResult::error(QStringLiteral("no answer"));
    }
    SyncResult result{json.value("success", false), json.value("offline", false),
                      json.value("pushedCount", -1), json.value("pulledCount", -1), std::nullopt};
    if (json["errorMessage"].is_string()) result.errorMessage = q(json["errorMessage"].get<std::string>());
    EXPECT_EQ(ran.exitCode, result.success ? 0 : (result.offline ? 3 : 2)) << ran.err;
    return result;
  }

  // A plivan-cli device on the database file `database`, keeping its key in a file.
  Device cliDevice(const QString& database) {
    Device device;
    device.create = [this, database] {
      const CliRun created = cli(database, {QStringLiteral("create"), QStringLiteral("--show-key")});
      EXPECT_EQ(created.exitCode, 0) << created.err;
      const auto json = nlohmann::json::parse(created.out, nullptr, false);
      return json.is_object() && json["anahtar"].is_string() ? q(json["anahtar"].get<std::string>())
                                                             : QString();
    };
    device.connect = [this, database](const QString& key) {
      const CliRun connected =
          cli(database, {QStringLiteral("connect"), QStringLiteral("--key-stdin")}, key.toUtf8() + '\n');
      ASSERT_EQ(connected.exitCode, 0) << connected.err;
      EXPECT_EQ(nlohmann::json::parse(connected.out)["kasa_id"],
                SyncCrypto::deriveCredentials(key).vaultId.toStdString());
    };
    device.run = [this, database] {
      return cliRun(database);
    };
    return device;
  }

  // The server cursor the CLI device on `database` reports, -1 when it cannot tell.
  long long cliCursor(const QString& database) {
    const CliRun status = cli(database, {QStringLiteral("status")});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    const auto json = nlohmann::json::parse(status.out, nullptr, false);
    if (!json.is_object() || json["bagli"] != true) return -1;
    return json.value("son_sunucu_sirasi", -1LL);
  }

  std::unique_ptr<test::ServerProcess> server_;
  QString trustedFolder_;
};

TEST_F(EndToEndCliDeviceTest, ACliDeviceAndAnInProcessDeviceSetUpChangeRowsOnBothAndConverge) {
  SyncClientService a = device(*dbA_, "device_1", server_->port());
  const QString key = setUpChangeOnBothAndConverge(inProcess(a), cliDevice(QStringLiteral("b.db")));
  expectOneRecordPerRow(key, server_->port(), 5);
  // The CLI's status shows where its run left it: the same server cursor as the other device.
  EXPECT_EQ(cliCursor(QStringLiteral("b.db")), SyncMetadata(*dbA_).readNumber(SyncMetadata::kServerCursor));
}

TEST_F(EndToEndCliDeviceTest, TwoCliDevicesSetUpAVaultChangeRowsOnBothAndConverge) {
  const QString key =
      setUpChangeOnBothAndConverge(cliDevice(QStringLiteral("a.db")), cliDevice(QStringLiteral("b.db")));
  EXPECT_FALSE(key.isEmpty());
  expectOneRecordPerRow(key, server_->port(), 5);
  EXPECT_EQ(cliCursor(QStringLiteral("a.db")), cliCursor(QStringLiteral("b.db")));
}

}  // namespace
}  // namespace plivan
