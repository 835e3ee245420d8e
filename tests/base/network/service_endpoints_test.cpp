#include "base/network/service_endpoints.h"

#include "core/account/account_client_service.h"
#include "core/account/account_manager.h"
#include "core/update/update_environment.h"
#include "core/update/update_verifier.h"
#include "plivan_build_config.h"
#include "support/test_clock.h"
#include "support/test_paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace plivan {
namespace {

QString builtInHost(const char* endpoint) {
  return QUrl(QString::fromUtf8(endpoint).trimmed()).host().toLower();
}

std::optional<QString> text(const char* value) {
  if (value == nullptr) return std::nullopt;
  return QString::fromUtf8(value);
}

TEST(ServiceEndpointsTest, ResolutionOfTheOwnServerSetting) {
  const ServiceEndpoints shipped = ServiceEndpoints::builtIn();
  ASSERT_FALSE(shipped.ownServer);
  ASSERT_FALSE(shipped.fallback.isEmpty());
  struct Case {
    const char* label;
    const char* environment;
    const char* configured;
    const char* ownServer;  // null: the build's endpoints
    int warnings;
    const char* warningPart = nullptr;
    const char* notInWarning = nullptr;
  };
  const Case cases[] = {
      {"unset", nullptr, nullptr, nullptr, 0},
      {"blank", "   ", "", nullptr, 0},
      {"https without port", "https://sunucu.example", nullptr, "https://sunucu.example", 0},
      {"https with port", "https://sunucu.example:8443", nullptr, "https://sunucu.example:8443", 0},
      {"upper case, port 443", " HTTPS://Sunucu.Example:443 ", nullptr, "https://sunucu.example", 0},
      {"trailing slashes", "https://sunucu.example:8443///", nullptr, "https://sunucu.example:8443", 0},
      {"loopback address", "https://127.0.0.1:9443/", nullptr, "https://127.0.0.1:9443", 0},
      {"http refused", "http://sunucu.example:8080", nullptr, nullptr, 1, "http://sunucu.example:8080"},
      {"garbage", "sunucum", nullptr, nullptr, 1, "\"sunucum\""},
      {"a path", "https://sunucu.example/plivan", nullptr, nullptr, 1, "ortam değişkeni"},
      {"a query", "https://sunucu.example?x=1", nullptr, nullptr, 1},
      {"user info", "https://ad:gizli@sunucu.example", nullptr, nullptr, 1, "sunucu.example", "gizli"},
      {"port zero", "https://sunucu.example:0", nullptr, nullptr, 1},
      {"port too large", "https://sunucu.example:65536", nullptr, nullptr, 1},
      {"no host", "https://", nullptr, nullptr, 1},
      {"from the file", nullptr, "https://dosya.example:7443", "https://dosya.example:7443", 0},
      {"environment before file", "https://ortam.example", "https://dosya.example", "https://ortam.example",
       0},
      {"bad environment, good file", "ftp://ortam.example", "https://dosya.example", "https://dosya.example",
       1, "ortam değişkeni"},
      {"bad file", nullptr, "https//dosya.example", nullptr, 1, "yapılandırma dosyası"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto resolution = ServiceEndpoints::resolve(text(c.environment), text(c.configured));
    if (c.ownServer == nullptr) {
      EXPECT_EQ(resolution.endpoints, shipped);
    } else {
      EXPECT_TRUE(resolution.endpoints.ownServer);
      EXPECT_EQ(resolution.endpoints.primary, QString::fromUtf8(c.ownServer));
      EXPECT_TRUE(resolution.endpoints.fallback.isEmpty());
      EXPECT_EQ(resolution.endpoints.inOrder(), QStringList{QString::fromUtf8(c.ownServer)});
    }
    ASSERT_EQ(resolution.warnings.size(), c.warnings) << resolution.warnings.join(u'\n').toStdString();
    if (c.warnings > 0) {
      EXPECT_TRUE(resolution.warnings.first().startsWith(QStringLiteral("PLIVAN_SERVER_URL yok sayıldı")));
      if (c.warningPart != nullptr) {
        EXPECT_TRUE(resolution.warnings.first().contains(QString::fromUtf8(c.warningPart)));
      }
      if (c.notInWarning != nullptr) {
        EXPECT_FALSE(resolution.warnings.first().contains(QString::fromUtf8(c.notInWarning)));
      }
    }
  }
}

TEST(ServiceEndpointsTest, TheOwnServerJoinsTheAllowListAsExactlyItsOrigin) {
  const ServiceEndpoints own = ServiceEndpoints::ownServerAt(QStringLiteral("https://sunucu.example:8443"));
  const ServiceEndpoints shipped = ServiceEndpoints::builtIn();
  const QString primary = builtInHost(build::kPrimaryEndpoint);
  const QString fallback = builtInHost(build::kFallbackEndpoint);
  struct Case {
    QString address;
    bool withOwnServer;
    bool shippedOnly;
  };
  const Case cases[] = {
      {QStringLiteral("https://sunucu.example:8443/v1/kasa"), true, false},
      {QStringLiteral("HTTPS://SUNUCU.example:8443/indir/surum.json"), true, false},
      {QStringLiteral("https://sunucu.example/v1/kasa"), false, false},
      {QStringLiteral("https://sunucu.example:443/v1/kasa"), false, false},
      {QStringLiteral("https://sunucu.example:8444/v1/kasa"), false, false},
      {QStringLiteral("http://sunucu.example:8443/v1/kasa"), false, false},
      {QStringLiteral("https://baska.example:8443/v1/kasa"), false, false},
      {QStringLiteral("https://sunucu.example.baska.example:8443/"), false, false},
      {QStringLiteral("https://") + primary + QStringLiteral("/v1/kasa"), true, true},
      {QStringLiteral("https://") + fallback + QStringLiteral(":443/v1/kasa"), true, true},
      {QStringLiteral("https://") + primary + QStringLiteral(":8443/v1/kasa"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    EXPECT_EQ(own.policy().allows(QUrl(c.address)), c.withOwnServer);
    EXPECT_EQ(own.isServiceAddress(c.address), c.withOwnServer);
    EXPECT_EQ(shipped.policy().allows(QUrl(c.address)), c.shippedOnly);
    EXPECT_EQ(shipped.isServiceAddress(c.address), c.shippedOnly);
  }
  EXPECT_EQ(own.acceptedAddresses().last(), QStringLiteral("https://sunucu.example:8443"));
  EXPECT_EQ(shipped.acceptedAddresses().size(), 2);
}

TEST(ServiceEndpointsTest, AccountAndUpdatesUseTheOwnServerAlone) {
  const ServiceEndpoints own = ServiceEndpoints::ownServerAt(QStringLiteral("https://sunucu.example:8443"));
  EXPECT_EQ(AccountClientService(own).baseUrl(), QStringLiteral("https://sunucu.example:8443"));
  const test::TestClock clock;
  EXPECT_TRUE(AccountManager(clock, own).usesOwnServer());
  EXPECT_FALSE(AccountManager(clock, ServiceEndpoints::builtIn()).usesOwnServer());

  const UpdateEnvironment environment = UpdateEnvironment::forServiceEndpoints(own);
  EXPECT_EQ(environment.primaryEndpoint, own.primary);
  EXPECT_TRUE(environment.fallbackEndpoint.isEmpty());
  EXPECT_EQ(environment.httpsPort, 8443);
  overrideUpdateEnvironmentForTesting(environment);
  const std::pair<QString, bool> packages[] = {
      {QStringLiteral("https://sunucu.example:8443/indir/Plivan.zip"), true},
      {QStringLiteral("https://sunucu.example/indir/Plivan.zip"), false},
      {QStringLiteral("https://") + builtInHost(build::kPrimaryEndpoint) +
           QStringLiteral("/indir/Plivan.zip"),
       false},
  };
  for (const auto& [address, allowed] : packages) {
    EXPECT_EQ(UpdateVerifier::isOfficialUpdateUrl(address), allowed) << address.toStdString();
  }
  overrideUpdateEnvironmentForTesting(std::nullopt);

  const UpdateEnvironment shipped = UpdateEnvironment::forServiceEndpoints(ServiceEndpoints::builtIn());
  EXPECT_EQ(shipped.fallbackEndpoint, ServiceEndpoints::builtIn().fallback);
  EXPECT_EQ(shipped.httpsPort, 443);
}

// plivan-cli reads the setting from its environment or its configuration file, and its sync run
// goes to that server: a TCP listener on loopback stands in for it and sees the connection (the
// TLS handshake then fails, and the run ends offline).
class CliOwnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    ASSERT_TRUE(listener_.listen(QHostAddress::LocalHost));
    QObject::connect(&listener_, &QTcpServer::newConnection, &listener_, [this] {
      while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        ++connections_;
        socket->abort();
        socket->deleteLater();
      }
    });
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.remove(ServiceEndpoints::kSettingName);
    environment_.insert(QStringLiteral("PLIVAN_DB_PATH"), temp_.filePath(QStringLiteral("plivan.db")));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), temp_.filePath(QStringLiteral("config")));
  }

  struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
  };
  // Runs plivan-cli while this thread keeps accepting connections.
  Run cli(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(test::cliPath(), arguments);
    loop.exec();
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }
  QString keyFile() const { return temp_.filePath(QStringLiteral("anahtar")); }
  QString ownServer() const { return QStringLiteral("https://127.0.0.1:%1").arg(listener_.serverPort()); }

  QTemporaryDir temp_;
  QTcpServer listener_;
  int connections_ = 0;
  QProcessEnvironment environment_;
};

TEST_F(CliOwnServerTest, SyncRunGoesToTheServerOfTheEnvironment) {
  ASSERT_EQ(cli({QStringLiteral("sync"), QStringLiteral("create"), QStringLiteral("--key-file"), keyFile()})
                .exitCode,
            0);
  environment_.insert(ServiceEndpoints::kSettingName, ownServer() + QLatin1Char('/'));
  const Run run =
      cli({QStringLiteral("sync"), QStringLiteral("run"), QStringLiteral("--key-file"), keyFile()});
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();  // offline: no TLS from a bare listener
  EXPECT_GE(connections_, 1);
  EXPECT_FALSE(run.err.contains("yok sayıldı"));
}

TEST_F(CliOwnServerTest, SyncRunGoesToTheServerOfTheConfigurationFile) {
  ASSERT_EQ(cli({QStringLiteral("sync"), QStringLiteral("create"), QStringLiteral("--key-file"), keyFile()})
                .exitCode,
            0);
  ASSERT_TRUE(QDir().mkpath(temp_.filePath(QStringLiteral("config/Plivan"))));
  QFile config(temp_.filePath(QStringLiteral("config/Plivan/Plivan.ini")));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("[General]\nPLIVAN_SERVER_URL=" + ownServer().toUtf8() + "\n");
  config.close();
  const Run run =
      cli({QStringLiteral("sync"), QStringLiteral("run"), QStringLiteral("--key-file"), keyFile()});
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_GE(connections_, 1);
}

TEST_F(CliOwnServerTest, AMalformedSettingIsIgnoredWithAWarning) {
  environment_.insert(ServiceEndpoints::kSettingName,
                      QStringLiteral("http://127.0.0.1:%1").arg(listener_.serverPort()));
  // Disconnecting builds the sync service (and so reads the setting) without any request.
  const Run run = cli({QStringLiteral("sync"), QStringLiteral("disconnect")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("PLIVAN_SERVER_URL yok sayıldı (ortam değişkeni)")) << run.err.toStdString();
  EXPECT_EQ(connections_, 0);
}

}  // namespace
}  // namespace plivan
