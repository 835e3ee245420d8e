/*
 * Runs the built command-line tool's `sync` subcommand as a child process and checks its exit
 * codes, stdout JSON and last stderr line across runs that share one temporary database. The
 * fixture gives each test a fresh temporary directory; `runCli` starts the tool with
 * `PLIVAN_DB_PATH` pointed at that directory's database, feeds optional stdin and collects the
 * output. Since the key store is memory-only in the isolated environment, a key survives between
 * runs only through a `--key-file` or, in the last test, a real Secret Service on a private D-Bus
 * session. Tests seed or read database metadata directly through `AppDatabase` and `SyncMetadata`,
 * and build expected vault ids with `SyncCrypto`.
 */
#include "base/time/system_clock.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_metadata.h"
#include "data/database/app_database.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace plivan {
namespace {

// Short helper that turns a UTF-8 C string literal into a QString for path names.
QString q(const char* text) {
  return QString::fromUtf8(text);
}

// Expected last stderr line whenever a command needs a key and has none; the help text must also
// contain it.
const char* const kNotSetUp = "eşitleme kurulu değil";

// The key store of a CLI process lives in memory here (isolated test environment), so each
// invocation starts without a key; what runs across processes is the database and key files.
class SyncCommandTest : public ::testing::Test {
 protected:
  // Captured result of one CLI run; `exitCode` stays -1 unless the run returns one.
  struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Parses with exceptions off, so non-JSON output yields a discarded value and shows up as a
    // failed comparison instead of throwing.
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
    // Trims the whole stderr and keeps only its final line, so earlier diagnostic lines do not
    // affect the checks; empty stderr gives an empty string.
    std::string lastErrorLine() const {
      return QString::fromStdString(err).trimmed().split(QLatin1Char('\n')).last().toStdString();
    }
  };

  // Runs `cli sync <arguments>`, writes `input` to stdin and waits up to 30 seconds; the EXPECTs
  // record start or timeout failures but still return what was read.
  CliRun runCli(const QStringList& arguments, const QByteArray& input = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    auto withDatabase = environment;
    // Inserted into a copy after any caller-supplied environment, so every run, including the
    // headless ones, uses this test's database.
    withDatabase.insert(QStringLiteral("PLIVAN_DB_PATH"), databasePath());
    process.setProcessEnvironment(withDatabase);
    process.start(test::cliPath(), QStringList{QStringLiteral("sync")} + arguments);
    EXPECT_TRUE(process.waitForStarted());
    // Closing the write channel gives the child end-of-file, so `--key-stdin` reads end and runs
    // with no input do not wait on stdin.
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  QString databasePath() const { return dir.filePath(QStringLiteral("cli.db")); }
  QString path(const char* name) const { return dir.filePath(q(name)); }
  // Returns the marker "<yok>" when the file cannot be opened, so a missing file never compares
  // equal to expected content.
  static QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<yok>");
  }
  // `chmod` after writing makes the permission bits exactly `mode`, independent of the process
  // umask.
  static void writeFile(const QString& file, const QByteArray& content, mode_t mode) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
  }
  // Masks with 07777 to drop the file-type bits and keep permission, setuid, setgid and sticky
  // bits for comparison with octal literals.
  static mode_t modeOf(const QString& file) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    return status.st_mode & 07777;
  }
  static QStringList keyFile(const QString& file) { return {QStringLiteral("--key-file"), file}; }

  // Each test gets its own directory, removed at teardown, so database and key files never carry
  // over between tests.
  QTemporaryDir dir;
  SystemClock clock_;
};

// With no key anywhere, status still succeeds and prints the exact default JSON; `--show-key` adds
// `"anahtar":null` rather than failing.
TEST_F(SyncCommandTest, StatusOfADeviceWithoutAKey) {
  const auto result = runCli({QStringLiteral("status"), QStringLiteral("--show-key")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            R"({"bagli":false,"kasa_id":null,"son_esitleme_zamani":0,"son_sunucu_sirasi":0,"anahtar":null})"
            "\n");
}

// A run without a key must not look like a successful one: scripts would report "synced" for ever.
TEST_F(SyncCommandTest, RunWithoutAKeyIsRefused) {
  // A whitespace-only file with owner-only mode, so emptiness, not permissions, is what gets it
  // refused.
  writeFile(path("bos.key"), " \n", 0600);
  const QStringList cases[] = {
      {QStringLiteral("run")},
      QStringList{QStringLiteral("run")} + keyFile(path("yok.key")),
      QStringList{QStringLiteral("run")} + keyFile(path("bos.key")),
  };
  // Three ways to have no key: no key-file option, a key file that does not exist, and a blank
  // one; each must exit 2 with empty stdout.
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const auto result = runCli(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.lastErrorLine(), kNotSetUp);
  }
}

// Without a platform key store the key would live only as long as the command: create and
// connect refuse, print no key, and leave the device unconnected.
TEST_F(SyncCommandTest, WithoutAKeyStoreCreateAndConnectAreRefused) {
  // Isolated (memory-only store) and a plain headless system without a session bus.
  auto headless = QProcessEnvironment::systemEnvironment();
  // Removing these variables leaves a process with no isolated-test switch and no session bus or
  // display, so no platform key store is reachable.
  for (const char* name : {"PLIVAN_ISOLATED_TEST", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
    headless.remove(QString::fromLatin1(name));
  // HOME points into the temporary directory so the headless run cannot find the user's real
  // configuration.
  headless.insert(QStringLiteral("HOME"), dir.path());
  const std::pair<const char*, QProcessEnvironment> systems[] = {
      {"isolated", QProcessEnvironment::systemEnvironment()}, {"no session bus", headless}};
  // Generated here only so the test can check that the key given on stdin is never echoed to
  // stderr.
  const auto credentials = SyncCrypto::generateCredentials();
  for (const auto& [system, environment] : systems) {
    SCOPED_TRACE(system);
    const std::pair<QStringList, QByteArray> cases[] = {
        {{QStringLiteral("create")}, {}},
        {{QStringLiteral("create"), QStringLiteral("--show-key")}, {}},
        {{QStringLiteral("connect"), QStringLiteral("--key-stdin")},
         credentials.masterKeyText.toUtf8() + "\n"},
    };
    for (const auto& [arguments, input] : cases) {
      SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
      const auto result = runCli(arguments, input, environment);
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_TRUE(result.out.empty()) << result.out;
      // The refusal must name the missing Secret Service and point at `--key-file DOSYA` as the
      // alternative.
      EXPECT_NE(result.lastErrorLine().find("(Secret Service)"), std::string::npos) << result.err;
      EXPECT_NE(result.lastErrorLine().find("--key-file DOSYA"), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find(credentials.masterKeyText.toStdString()), std::string::npos);
    }
    // After all three refusals the device still reports unconnected, and a run still meets the
    // not-set-up refusal, so nothing was half stored.
    EXPECT_EQ(runCli({QStringLiteral("status")}, {}, environment).json()["bagli"], false);
    const auto run = runCli({QStringLiteral("run")}, {}, environment);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.lastErrorLine(), kNotSetUp);
  }
  // `help sync` must document the key-file option, the Secret Service, the not-set-up message and
  // the 0600 mode requirement.
  QProcess help;
  help.start(test::cliPath(), {QStringLiteral("help"), QStringLiteral("sync")});
  ASSERT_TRUE(help.waitForFinished(30000));
  const std::string text = help.readAllStandardOutput().toStdString();
  for (const char* part : {"--key-file DOSYA", "Secret Service", kNotSetUp, "0600"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST_F(SyncCommandTest, AKeyFileKeepsTheKeyFromOneCommandToTheNext) {
  const QString file = path("kasa.key");
  const auto created = runCli(QStringList{QStringLiteral("create")} + keyFile(file));
  ASSERT_EQ(created.exitCode, 0) << created.err;
  // A newly created key file must be owner read/write only.
  EXPECT_EQ(modeOf(file), 0600u);
  // The vault id is derived from the file's trimmed key, which ties create's stdout to what it
  // wrote.
  const QString key = QString::fromUtf8(contentOf(file)).trimmed();
  const auto credentials = SyncCrypto::deriveCredentials(key);
  EXPECT_EQ(created.out, R"({"kasa_id":")" + credentials.vaultId.toStdString() + "\"}\n");
  EXPECT_EQ(created.err.find(key.toStdString()), std::string::npos);
  // The key file shows up in a listing that includes hidden files, while nothing matching
  // `.plivan-anahtar-*` may be left there.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).contains(QStringLiteral("kasa.key")));
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".plivan-anahtar-*")}, QDir::Hidden | QDir::Files),
            QStringList());  // no temporary left behind

  // A later process finds the key in the file; the platform store was never involved.
  const auto status = runCli(QStringList{QStringLiteral("status")} + keyFile(file));
  EXPECT_EQ(status.exitCode, 0) << status.err;
  EXPECT_EQ(status.json()["bagli"], true);
  EXPECT_EQ(status.json()["kasa_id"], credentials.vaultId.toStdString());
  EXPECT_EQ(status.out.find(key.toStdString()), std::string::npos);
  // Without the key-file option the same database reads as unconnected, so the key lived only in
  // the file.
  EXPECT_EQ(runCli({QStringLiteral("status")}).json()["bagli"], false);

  // Connecting replaces the file and starts the vault from scratch.
  {
    // Scoped so the database handle closes before the CLI opens the same file; cursor 55 and time
    // 77 are values connect must reset.
    auto db = AppDatabase::openAt(databasePath(), clock_);
    SyncMetadata(*db).write(SyncMetadata::kServerCursor, QStringLiteral("55"));
    SyncMetadata(*db).write(SyncMetadata::kLastSyncTime, QStringLiteral("77"));
  }
  const auto other = SyncCrypto::generateCredentials();
  // Leading spaces and the newline on stdin must be trimmed: the file afterwards holds exactly the
  // key plus one newline.
  const auto connected =
      runCli(QStringList{QStringLiteral("connect"), QStringLiteral("--key-stdin")} + keyFile(file),
             QByteArray("  ") + other.masterKeyText.toUtf8() + "\n");
  ASSERT_EQ(connected.exitCode, 0) << connected.err;
  EXPECT_EQ(connected.json()["kasa_id"], other.vaultId.toStdString());
  EXPECT_EQ(connected.out.find(other.masterKeyText.toStdString()), std::string::npos);
  EXPECT_EQ(contentOf(file), other.masterKeyText.toUtf8() + "\n");
  EXPECT_EQ(modeOf(file), 0600u);
  // Both counters read 0 after connect, so the seeded 55 and 77 were cleared along with the vault
  // change.
  EXPECT_EQ(runCli(QStringList{QStringLiteral("status")} + keyFile(file)).out,
            R"({"bagli":true,"kasa_id":")" + other.vaultId.toStdString() +
                R"(","son_esitleme_zamani":0,"son_sunucu_sirasi":0})"
                "\n");

  // The run takes its key from the file: this one is not a key, and the run says so.
  writeFile(path("bozuk.key"), "kısa\n", 0600);
  // A malformed key in a file still exits 2, but unlike the earlier refusals stdout carries a JSON
  // `success:false` result.
  const auto broken = runCli(QStringList{QStringLiteral("run")} + keyFile(path("bozuk.key")));
  EXPECT_EQ(broken.exitCode, 2);
  EXPECT_EQ(broken.json()["success"], false);
  EXPECT_EQ(broken.lastErrorLine(),
            "Geçersiz eşitleme anahtarı: Ana anahtar tam 32 bayt (256-bit) olmalıdır.");

  // Disconnect with a key file deletes that file, and a later status through the same path reads
  // unconnected.
  const auto disconnected = runCli(QStringList{QStringLiteral("disconnect")} + keyFile(file));
  EXPECT_EQ(disconnected.exitCode, 0) << disconnected.err;
  EXPECT_EQ(disconnected.out, "{\"bagli\":false}\n");
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(runCli(QStringList{QStringLiteral("status")} + keyFile(file)).json()["bagli"], false);
}

// Anyone else who can read the file holds the vault; anyone who can write it can swap in a vault
// of their own. Such a file is neither used nor overwritten.
TEST_F(SyncCommandTest, KeyFilesOthersCanReachAreRefused) {
  const auto credentials = SyncCrypto::generateCredentials();
  const QByteArray content = credentials.masterKeyText.toUtf8() + "\n";
  struct Case {
    mode_t mode;
    bool accepted;
  };
  // Only 0600 and 0400 pass; any group or other bit is refused, even a lone execute bit such as
  // 0610 or 0602.
  const Case cases[] = {{0600, true},  {0400, true},  {0640, false}, {0604, false},
                        {0644, false}, {0620, false}, {0602, false}, {0610, false}};
  for (const Case& c : cases) {
    // The octal mode is part of the name, e.g. mode 0640 gives `anahtar-640.key`.
    const QString file = path("anahtar-%1.key").arg(QString::number(c.mode, 8));
    SCOPED_TRACE(file.toStdString());
    writeFile(file, content, c.mode);
    const auto status = runCli(QStringList{QStringLiteral("status")} + keyFile(file));
    const auto run = runCli(QStringList{QStringLiteral("run")} + keyFile(file));
    // Create also runs on the existing file; for refused modes, the checks after the error checks
    // show it left the content and mode untouched.
    const auto create = runCli(QStringList{QStringLiteral("create")} + keyFile(file));
    if (c.accepted) {
      EXPECT_EQ(status.exitCode, 0) << status.err;
      EXPECT_EQ(status.json()["kasa_id"], credentials.vaultId.toStdString());
      continue;
    }
    // The expected refusal prints the mode as "0" plus its octal digits, then the path, then a
    // `chmod 600` hint with the same path.
    const std::string refusal = "Anahtar dosyasına sahibinden başkaları da erişebiliyor (izinler 0" +
                                QString::number(c.mode, 8).toStdString() + "): " + file.toStdString() +
                                ". Dosyayı yalnızca sahibi okuyup yazabilmeli: chmod 600 " +
                                file.toStdString();
    for (const auto* result : {&status, &run, &create}) {
      EXPECT_EQ(result->exitCode, 2);
      EXPECT_TRUE(result->out.empty()) << result->out;
      EXPECT_EQ(result->lastErrorLine(), refusal);
    }
    EXPECT_EQ(contentOf(file), content);
    EXPECT_EQ(modeOf(file), c.mode);
  }
  // A folder named as the key file is no key file either.
  const auto folder = runCli(QStringList{QStringLiteral("status")} + keyFile(dir.path()));
  EXPECT_EQ(folder.exitCode, 2);
  // A key file in a folder that does not exist cannot be written.
  const auto nowhere = runCli(QStringList{QStringLiteral("create")} + keyFile(path("yok/kasa.key")));
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_EQ(nowhere.lastErrorLine(), "Anahtar dosyası yazılamadı: " + path("yok/kasa.key").toStdString() +
                                         " (klasör ya da dosya yok)");
}

TEST_F(SyncCommandTest, CreateWithShowKeyAndDisconnect) {
  const QString file = path("kasa.key");
  const auto created =
      runCli(QStringList{QStringLiteral("create"), QStringLiteral("--show-key")} + keyFile(file));
  EXPECT_EQ(created.exitCode, 0) << created.err;
  const auto json = created.json();
  // The printed key must derive the printed vault id and match the key file's trimmed content.
  EXPECT_EQ(json["kasa_id"],
            SyncCrypto::deriveCredentials(QString::fromStdString(json["anahtar"].get<std::string>()))
                .vaultId.toStdString());
  EXPECT_EQ(json["anahtar"].get<std::string>(), QString::fromUtf8(contentOf(file)).trimmed().toStdString());
  // A second create without `--show-key` prints a one-field object, so the key is printed only
  // when asked for.
  EXPECT_EQ(runCli(QStringList{QStringLiteral("create")} + keyFile(file)).json().size(),
            1u);  // no key unasked

  // Disconnect without any key source still exits 0 and prints the unconnected object.
  const auto disconnected = runCli({QStringLiteral("disconnect")});
  EXPECT_EQ(disconnected.exitCode, 0);
  EXPECT_EQ(disconnected.out, "{\"bagli\":false}\n");
}

// Key-content errors exit 2 with a fixed last line; wrong options, missing or duplicated arguments
// and unknown or missing subcommands exit 1; stdout stays empty in every case.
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
      {{QStringLiteral("connect")}, "", 1, nullptr},
      {{QStringLiteral("run"), QStringLiteral("--now")}, "", 1, nullptr},
      {{QStringLiteral("run"), QStringLiteral("--show-key")}, "", 1, nullptr},
      {{QStringLiteral("run"), QStringLiteral("--key-file")}, "", 1, nullptr},
      {{QStringLiteral("run"), QStringLiteral("--key-file"), QStringLiteral("a"),
        QStringLiteral("--key-file"), QStringLiteral("b")},
       "",
       1,
       nullptr},
      {{QStringLiteral("status"), QStringLiteral("--key-stdin")}, "", 1, nullptr},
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

// With a real Secret Service (gnome-keyring on a private D-Bus session) the key needs no file:
// create stores it there, and later processes find it until disconnect removes it.
TEST_F(SyncCommandTest, APlatformKeyStoreKeepsTheKeyAcrossCommands) {
  // Skipped rather than failed on machines without the two programs the private keyring session
  // needs.
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
    GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are needed";
  }
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString cli = test::cliPath();
  // The keyring is unlocked with a fixed password; the four commands are chained with `&&` so the
  // first failure stops the script, and each `echo` ends one JSON output with a newline.
  const QString script =
      QStringLiteral(
          "echo -n plivan | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null && "
          "'%1' sync create && echo && '%1' sync status && echo && '%1' sync disconnect && echo && "
          "'%1' sync status")
          .arg(cli);
  auto environment = QProcessEnvironment::systemEnvironment();
  // Dropping the isolated switch makes the CLI use the real Secret Service, while the HOME and XDG
  // paths keep that keyring inside the temporary directory.
  environment.remove(QStringLiteral("PLIVAN_ISOLATED_TEST"));
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  // Set by hand because this run bypasses `runCli`, which normally adds it.
  environment.insert(QStringLiteral("PLIVAN_DB_PATH"), databasePath());
  QProcess session;
  session.setProcessEnvironment(environment);
  session.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
  ASSERT_TRUE(session.waitForFinished(60000));
  const QString err = QString::fromUtf8(session.readAllStandardError());
  ASSERT_EQ(session.exitCode(), 0) << err.toStdString();
  // `SkipEmptyParts` removes blank lines, leaving one line per command: create, status,
  // disconnect, status.
  const QStringList lines =
      QString::fromUtf8(session.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
  const auto created = nlohmann::json::parse(lines[0].toStdString());
  const auto status = nlohmann::json::parse(lines[1].toStdString());
  EXPECT_EQ(status["bagli"], true);
  // Status in a later process sees the vault id create made, so the key came back from the keyring
  // without any file.
  EXPECT_EQ(status["kasa_id"], created["kasa_id"]);
  EXPECT_EQ(lines[2], QStringLiteral("{\"bagli\":false}"));
  EXPECT_EQ(nlohmann::json::parse(lines[3].toStdString())["bagli"], false);
}

}  // namespace
}  // namespace plivan
