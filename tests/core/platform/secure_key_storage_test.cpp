/*
 * Tests SecureKeyStorage's read, write and delete, driving each coroutine to completion with
 * runTask. By default the tests run with PLIVAN_ISOLATED_TEST set, which keeps values in a
 * per-process store; PlatformEnv clears that variable for its lifetime so the platform store is
 * used. Two tests start this same test executable again as child processes, filtered to a single
 * test and steered by environment variables. This shows what does or does not survive from one
 * process to the next.
 */
#include "core/platform/secure_key_storage.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <cstdlib>

namespace plivan {
namespace {

// Restores PLIVAN_ISOLATED_TEST after a test that reaches for the platform store.
class PlatformEnv {
 public:
  PlatformEnv() { unsetenv("PLIVAN_ISOLATED_TEST"); }
  // Sets the variable to "1" whatever its earlier value was.
  ~PlatformEnv() { setenv("PLIVAN_ISOLATED_TEST", "1", 1); }
};

TEST(SecureKeyStorageTest, IsolatedWriteReadDeleteSharedAcrossInstances) {
  SecureKeyStorage writer;
  SecureKeyStorage reader;
  // Two separate instances use one isolated store, so a value written through one is read through
  // the other.
  EXPECT_EQ(runTask(reader.readKey(QStringLiteral("plivan_test_a"))), std::nullopt);
  runTask(writer.writeKey(QStringLiteral("plivan_test_a"), QStringLiteral("değer 1")));
  EXPECT_EQ(runTask(reader.readKey(QStringLiteral("plivan_test_a"))), QStringLiteral("değer 1"));
  // An empty string is stored as a value: reading it gives an empty QString, not nullopt.
  runTask(writer.writeKey(QStringLiteral("plivan_test_a"), QString()));
  EXPECT_EQ(runTask(reader.readKey(QStringLiteral("plivan_test_a"))), QString());
  runTask(reader.deleteKey(QStringLiteral("plivan_test_a")));
  EXPECT_EQ(runTask(writer.readKey(QStringLiteral("plivan_test_a"))), std::nullopt);
  runTask(reader.deleteKey(QStringLiteral("plivan_test_missing")));  // deleting nothing is no error
}

// Without a session bus the platform store fails; every operation must fall back to memory
// without an error reaching the caller.
TEST(SecureKeyStorageTest, FailingPlatformStoreFallsBackToMemory) {
  // The bus address is saved and removed so the platform store cannot be reached.
  const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  {
    PlatformEnv env;
    SecureKeyStorage store;
    runTask(store.writeKey(QStringLiteral("plivan_test_fallback"), QStringLiteral("x")));
    EXPECT_EQ(runTask(store.readKey(QStringLiteral("plivan_test_fallback"))), QStringLiteral("x"));
    runTask(store.deleteKey(QStringLiteral("plivan_test_fallback")));
    EXPECT_EQ(runTask(store.readKey(QStringLiteral("plivan_test_fallback"))), std::nullopt);
  }
  // The address is put back only when it was set and non-empty.
  if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

// The isolated store lives only as long as the process: a second process does not see it.
TEST(SecureKeyStorageTest, IsolatedValueIsGoneAfterRestart) {
  // Child branch: reading before writing must find nothing, which shows that an earlier child's
  // write did not survive.
  if (qEnvironmentVariableIsSet("PLIVAN_KEYSTORE_CHILD")) {
    SecureKeyStorage store;
    const auto before = runTask(store.readKey(QStringLiteral("plivan_test_restart")));
    runTask(store.writeKey(QStringLiteral("plivan_test_restart"), QStringLiteral("1")));
    const auto after = runTask(store.readKey(QStringLiteral("plivan_test_restart")));
    ASSERT_FALSE(before.has_value());
    ASSERT_EQ(after, QStringLiteral("1"));
    return;
  }
  // Two children run one after the other; the second would find the first one's value if the
  // isolated store outlived its process.
  for (int run = 0; run < 2; ++run) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLIVAN_KEYSTORE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Starts this same executable, filtered to this test; a failed ASSERT in the child makes its
    // exit code non-zero.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SecureKeyStorageTest.IsolatedValueIsGoneAfterRestart")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  }
}

// With a real Secret Service (gnome-keyring on a private D-Bus session) values live in the platform
// store: a later process reads what an earlier one wrote, and a delete removes it there.
TEST(SecureKeyStorageTest, PlatformStoreKeepsValuesAcrossProcesses) {
  // The step chooses the child's role: write the value, read it and then delete it, or confirm it
  // is gone.
  const QString step = qEnvironmentVariable("PLIVAN_KEYSTORE_PLATFORM_STEP");
  const QString name = QStringLiteral("plivan_test_platform");
  const QString value = QStringLiteral("değer-ş 1");
  if (!step.isEmpty()) {
    PlatformEnv env;
    SecureKeyStorage store;
    if (step == QStringLiteral("write")) {
      runTask(store.writeKey(name, value));
    } else if (step == QStringLiteral("read")) {
      // Deleting right after the read lets the following "gone" step check that the delete reached
      // the platform store.
      ASSERT_EQ(runTask(store.readKey(name)), value);
      runTask(store.deleteKey(name));
    } else {
      ASSERT_EQ(runTask(store.readKey(name)), std::nullopt);
    }
    return;
  }
  // Skipped when the tools needed for a private session with a Secret Service are not installed.
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
    GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are needed";
  }
  // A throwaway home folder, so the keyring files are created in a temporary place.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString self = QCoreApplication::applicationFilePath();
  const QString filter =
      QStringLiteral(" --gtest_filter=SecureKeyStorageTest.PlatformStoreKeepsValuesAcrossProcesses");
  // Starts the keyring daemon with only the secrets component and unlocks it with a password read
  // from stdin. It then runs the write, read and gone steps as three separate processes; && stops
  // at the first failing step, so the shell's exit code reports it.
  const QString script =
      QStringLiteral(
          "echo -n plivan | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null && ") +
      QStringLiteral(
          "PLIVAN_KEYSTORE_PLATFORM_STEP=write '%1'%2 && PLIVAN_KEYSTORE_PLATFORM_STEP=read '%1'%2 && ")
          .arg(self, filter) +
      QStringLiteral("PLIVAN_KEYSTORE_PLATFORM_STEP=gone '%1'%2").arg(self, filter);
  auto env = QProcessEnvironment::systemEnvironment();
  // HOME and both XDG folders point at the temporary folder, so the daemon keeps its data and
  // runtime files there.
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  QProcess session;
  session.setProcessEnvironment(env);
  // stdout and stderr are merged so the failure message shows the daemon's and the children's
  // output together.
  session.setProcessChannelMode(QProcess::MergedChannels);
  // dbus-run-session gives the script its own session bus and ends it when the script exits.
  session.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
  ASSERT_TRUE(session.waitForFinished(60000));
  EXPECT_EQ(session.exitCode(), 0) << session.readAll().toStdString();
}

}  // namespace
}  // namespace plivan
