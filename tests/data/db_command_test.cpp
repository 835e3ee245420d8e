/*
 * Runs the command-line tool's db subcommand as a child process, pointing it at a database through
 * the PLIVAN_DB_PATH variable. run() collects the exit code, the JSON printed on success and the
 * last line written to standard error. The tests cover creating and seeding a new file, upgrading
 * an older file, and two kinds of failure.
 */
#include "data_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace plivan::test {
namespace {

class DbCommandTest : public DataTest {
 protected:
  struct Result {
    int exitCode;
    nlohmann::ordered_json json;
    QString lastErrorLine;
  };
  Result run(const QString& dbPath, const QStringList& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PLIVAN_DB_PATH"), dbPath);
    process.setProcessEnvironment(environment);
    process.start(cliPath(), QStringList{QStringLiteral("db")} + extra);
    // Each run is given up to 60 seconds.
    EXPECT_TRUE(process.waitForFinished(60000));
    Result result{process.exitCode(), {}, {}};
    const QByteArray out = process.readAllStandardOutput();
    // Standard output is parsed only when the exit code is 0, so after a failure json stays empty.
    if (result.exitCode == 0) result.json = nlohmann::ordered_json::parse(out.toStdString());
    const QStringList errors =
        QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the last non-empty error line is kept, and it serves as the failure message in
    // assertions.
    if (!errors.isEmpty()) result.lastErrorLine = errors.last();
    return result;
  }
};

TEST_F(DbCommandTest, NewFileIsCreatedSeededAndSummarised) {
  const Result result = run(filePath());
  ASSERT_EQ(result.exitCode, 0) << result.lastErrorLine.toStdString();
  // ordered_json keeps key order, so comparing the two dumps also checks the order of the keys and
  // tables.
  EXPECT_EQ(result.json.dump(), nlohmann::ordered_json({{"path", filePath().toStdString()},
                                                        {"userVersion", 6},
                                                        {"tables",
                                                         {{"printers", 2},
                                                          {"materials", 3},
                                                          {"hardware_presets", 3},
                                                          {"consumables", 2},
                                                          {"app_settings", 1},
                                                          {"print_jobs", 0},
                                                          {"sync_metadata", 0},
                                                          {"spools", 0},
                                                          {"stock_movements", 0},
                                                          {"customers", 0},
                                                          {"orders", 0},
                                                          {"order_items", 0}}}})
                                    .dump());
}

TEST_F(DbCommandTest, OldFileIsUpgradedBesideItsCopy) {
  // The file is built up to schema version 3; the tool must raise it to version 6 and keep a copy
  // named with the old version.
  buildOldDatabase(filePath(), 3);
  const Result result = run(filePath());
  ASSERT_EQ(result.exitCode, 0) << result.lastErrorLine.toStdString();
  EXPECT_EQ(result.json["userVersion"], 6);
  // The upgraded file lists 12 tables, the same set as a new file.
  EXPECT_EQ(result.json["tables"].size(), 12u);
  EXPECT_EQ(result.json["tables"]["print_jobs"], 1);
  EXPECT_EQ(result.json["tables"]["printers"], 1);  // the old printer stays; nothing is seeded beside it
  EXPECT_EQ(filesInDir().filter(QStringLiteral("3d_tornela.db.backup-v3-")).size(), 1);
  EXPECT_EQ(SqliteDatabase::open(filePath())->userVersion(), 6);
}

TEST_F(DbCommandTest, FailuresAndMisuseAreReported) {
  // A path inside a missing folder exits with 2 and passes on SQLite's open error; an unexpected
  // extra argument exits with 1.
  const Result failed = run(filePath(QStringLiteral("missing/dir/x.db")));
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_EQ(failed.lastErrorLine, QStringLiteral("unable to open database file"));
  EXPECT_EQ(run(filePath(), {QStringLiteral("extra")}).exitCode, 1);
}

}  // namespace
}  // namespace plivan::test
