#include "core/sync/sync_crypto.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plivan {
namespace {

// The key store of a CLI process lives in memory here (isolated test environment), so each
// invocation starts without a key; what runs across processes is the database.
class SyncCommandTest : public ::testing::Test {
 protected:
  struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
    std::string lastErrorLine() const {
      return QString::fromStdString(err).trimmed().split(QLatin1Char('\n')).last().toStdString();
    }
  };

  CliRun runCli(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PLIVAN_DB_PATH"), dir.filePath(QStringLiteral("cli.db")));
    process.setProcessEnvironment(environment);
    process.start(test::cliPath(), QStringList{QStringLiteral("sync")} + arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }

  QTemporaryDir dir;
};

TEST_F(SyncCommandTest, StatusOfADeviceWithoutAKey) {
  const auto result = runCli({QStringLiteral("status"), QStringLiteral("--show-key")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            R"({"bagli":false,"kasa_id":null,"son_esitleme_zamani":0,"son_sunucu_sirasi":0,"anahtar":null})"
            "\n");
}

TEST_F(SyncCommandTest, RunWithoutAKeySucceedsWithNothingDone) {
  const auto result = runCli({QStringLiteral("run")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            R"({"success":true,"offline":false,"pushedCount":0,"pulledCount":0,"errorMessage":null})"
            "\n");
}

TEST_F(SyncCommandTest, ConnectReadsTheKeyFromStandardInput) {
  const auto credentials = SyncCrypto::generateCredentials();
  const auto connected = runCli({QStringLiteral("connect"), QStringLiteral("--key-stdin")},
                                credentials.masterKeyText.toUtf8() + "\n");
  EXPECT_EQ(connected.exitCode, 0) << connected.err;
  EXPECT_EQ(connected.json()["kasa_id"], credentials.vaultId.toStdString());
  EXPECT_EQ(connected.out.find(credentials.masterKeyText.toStdString()), std::string::npos);

  const auto created = runCli({QStringLiteral("create"), QStringLiteral("--show-key")});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  const auto json = created.json();
  EXPECT_EQ(json["kasa_id"],
            SyncCrypto::deriveCredentials(QString::fromStdString(json["anahtar"].get<std::string>()))
                .vaultId.toStdString());
  EXPECT_EQ(runCli({QStringLiteral("create")}).json().size(), 1u);  // no key without --show-key

  const auto disconnected = runCli({QStringLiteral("disconnect")});
  EXPECT_EQ(disconnected.exitCode, 0);
  EXPECT_EQ(disconnected.out, "{\"bagli\":false}\n");
}

TEST_F(SyncCommandTest, RejectedAndWrongUsage) {
  struct Case {
    QStringList arguments;
    QByteArray input;
    int exitCode;
    const char* lastLine;  // nullptr: not checked
  };
  const Case cases[] = {
      {{QStringLiteral("connect"), QStringLiteral("--key-stdin")},
       "kısa\n",
       2,
       "Ana anahtar tam 32 bayt (256-bit) olmalıdır."},
      {{QStringLiteral("connect"), QStringLiteral("--key-stdin")},
       "\n",
       2,
       "Standart girdide eşitleme anahtarı yok."},
      {{QStringLiteral("connect"), QStringLiteral("ANAHTAR")}, "", 1, nullptr},
      {{QStringLiteral("run"), QStringLiteral("--now")}, "", 1, nullptr},
      {{QStringLiteral("push")}, "", 1, nullptr},
      {{}, "", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const auto result = runCli(c.arguments, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_TRUE(result.out.empty());
    if (c.lastLine != nullptr) {
      EXPECT_EQ(result.lastErrorLine(), c.lastLine);
    }
  }
}

}  // namespace
}  // namespace plivan
