/*
 * Runs the command-line tool's "backup" subcommand as a child process, pointing it at a chosen
 * database through PLIVAN_DB_PATH. The tests then read its exit code, its trimmed standard output
 * and its last line of standard error. They expect exit code 0 on success, 1 on wrong usage and 2
 * when a command fails on a wrong or missing password or a missing file. A password-protected
 * export and import round trip must leave the target's data rows equal to the source's.
 */
#include "backup_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

class BackupCommandTest : public DataTest {
 protected:
  struct Result {
    int exitCode;
    QString out;
    QString lastErrorLine;
  };
  // The input is written and standard input is then closed, so a program reading a password sees
  // end of input instead of waiting. A run longer than 60 seconds records a failure, but the exit
  // code and output are still read.
  Result run(const QString& dbPath, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PLIVAN_DB_PATH"), dbPath);
    process.setProcessEnvironment(environment);
    process.start(cliPath(), QStringList{QStringLiteral("backup")} + arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    // Only the last non-empty line of standard error is kept, since the tests compare against the
    // final message only.
    const QStringList errors =
        QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            errors.isEmpty() ? QString() : errors.last()};
  }
};

TEST_F(BackupCommandTest, ProtectedExportImportAndWrongPassword) {
  const QString source = filePath(QStringLiteral("source.db"));
  const QString target = filePath(QStringLiteral("target.db"));
  const QString backup = filePath(QStringLiteral("yedek.json"));
  const QString fixture = fixturePath(QStringLiteral("backup/workshop.json"));
  // The source is first filled from a fixture through the same tool, so the export has data to
  // carry.
  ASSERT_EQ(run(source, {QStringLiteral("import"), fixture}).exitCode, 0);

  const Result exported = run(
      source, {QStringLiteral("export"), QStringLiteral("--out"), backup, QStringLiteral("--password-stdin")},
      "gizli parola\n");
  ASSERT_EQ(exported.exitCode, 0) << exported.lastErrorLine.toStdString();
  EXPECT_EQ(exported.out, QStringLiteral("{\"path\":\"%1\",\"encrypted\":true}").arg(backup));

  const Result wrong =
      run(target, {QStringLiteral("import"), backup, QStringLiteral("--password-stdin")}, "yanlis\n");
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.lastErrorLine, QStringLiteral("Hatalı parola veya bozuk dosya."));
  // A protected backup imported without a password fails the same way as a wrong one.
  const Result none = run(target, {QStringLiteral("import"), backup});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.lastErrorLine,
            QStringLiteral("Bu yedek dosyası parola ile korunmaktadır. Lütfen parolayı giriniz."));
  // The target must still hold no printer rows after both failed imports. The handle is released
  // before the next run opens the same file.
  auto untouched = AppDatabase::openAt(target, clock_);
  EXPECT_TRUE(untouched->rawQuery(QStringLiteral("SELECT id FROM printers")).empty());
  untouched.reset();

  const Result restored =
      run(target, {QStringLiteral("import"), backup, QStringLiteral("--password-stdin")}, "gizli parola\r\n");
  ASSERT_EQ(restored.exitCode, 0) << restored.lastErrorLine.toStdString();
  EXPECT_EQ(restored.out,
            QStringLiteral("Yazıcılar: 2, Malzemeler: 1, Donanımlar: 1, Sarf Parçaları: 1, İşler: 1, "
                           "Makaralar: 2, Stok Hareketleri: 2, Müşteriler: 2, Siparişler: 2, "
                           "Sipariş Kalemleri: 1"));
  // The restore stamps every row with its own time; everything else is as backed up.
  EXPECT_EQ(storedDataRows(*AppDatabase::openAt(target, clock_)),
            storedDataRows(*AppDatabase::openAt(source, clock_)));
}

TEST_F(BackupCommandTest, UsageErrors) {
  const QStringList cases[] = {
      {},
      {QStringLiteral("export")},
      {QStringLiteral("export"), QStringLiteral("--password"), QStringLiteral("x")},
      {QStringLiteral("import")},
      {QStringLiteral("import"), QStringLiteral("a"), QStringLiteral("b")},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(run(filePath(), arguments).exitCode, 1);
  }
  // A nonexistent file is not a usage error; it fails the command with exit code 2.
  const Result missing = run(filePath(), {QStringLiteral("import"), filePath(QStringLiteral("yok.json"))});
  EXPECT_EQ(missing.exitCode, 2);
}

}  // namespace
}  // namespace plivan::test
