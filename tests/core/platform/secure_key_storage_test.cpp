#include "core/platform/secure_key_storage.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <cstdlib>

namespace plivan {
namespace {

// Restores PLIVAN_ISOLATED_TEST after a test that reaches for the platform store.
class PlatformEnv {
 public:
  PlatformEnv() { unsetenv("PLIVAN_ISOLATED_TEST"); }
  ~PlatformEnv() { setenv("PLIVAN_ISOLATED_TEST", "1", 1); }
};

TEST(SecureKeyStorageTest, IsolatedWriteReadDeleteSharedAcrossInstances) {
  SecureKeyStorage writer;
  SecureKeyStorage reader;
  EXPECT_EQ(QCoro::waitFor(reader.readKey(QStringLiteral("plivan_test_a"))), std::nullopt);
  QCoro::waitFor(writer.writeKey(QStringLiteral("plivan_test_a"), QStringLiteral("değer 1")));
  EXPECT_EQ(QCoro::waitFor(reader.readKey(QStringLiteral("plivan_test_a"))), QStringLiteral("değer 1"));
  QCoro::waitFor(writer.writeKey(QStringLiteral("plivan_test_a"), QString()));
  EXPECT_EQ(QCoro::waitFor(reader.readKey(QStringLiteral("plivan_test_a"))), QString());
  QCoro::waitFor(reader.deleteKey(QStringLiteral("plivan_test_a")));
  EXPECT_EQ(QCoro::waitFor(writer.readKey(QStringLiteral("plivan_test_a"))), std::nullopt);
  QCoro::waitFor(reader.deleteKey(QStringLiteral("plivan_test_missing")));  // deleting nothing is no error
}

// Without a session bus the platform store fails; every operation must fall back to memory
// without an error reaching the caller.
TEST(SecureKeyStorageTest, FailingPlatformStoreFallsBackToMemory) {
  const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  {
    PlatformEnv env;
    SecureKeyStorage store;
    QCoro::waitFor(store.writeKey(QStringLiteral("plivan_test_fallback"), QStringLiteral("x")));
    EXPECT_EQ(QCoro::waitFor(store.readKey(QStringLiteral("plivan_test_fallback"))), QStringLiteral("x"));
    QCoro::waitFor(store.deleteKey(QStringLiteral("plivan_test_fallback")));
    EXPECT_EQ(QCoro::waitFor(store.readKey(QStringLiteral("plivan_test_fallback"))), std::nullopt);
  }
  if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

// The isolated store lives only as long as the process: a second process does not see it.
TEST(SecureKeyStorageTest, IsolatedValueIsGoneAfterRestart) {
  if (qEnvironmentVariableIsSet("PLIVAN_KEYSTORE_CHILD")) {
    SecureKeyStorage store;
    const auto before = QCoro::waitFor(store.readKey(QStringLiteral("plivan_test_restart")));
    QCoro::waitFor(store.writeKey(QStringLiteral("plivan_test_restart"), QStringLiteral("1")));
    const auto after = QCoro::waitFor(store.readKey(QStringLiteral("plivan_test_restart")));
    ASSERT_FALSE(before.has_value());
    ASSERT_EQ(after, QStringLiteral("1"));
    return;
  }
  for (int run = 0; run < 2; ++run) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLIVAN_KEYSTORE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SecureKeyStorageTest.IsolatedValueIsGoneAfterRestart")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  }
}

}  // namespace
}  // namespace plivan
