/*
 * Exercises SingleInstance, the socket through which a second start passes its file path to a
 * running one. handOff reports false when nobody listens, including on a socket file left behind
 * by a dead process. A listening instance emits `activated` with each path exactly as sent,
 * including an empty path. A message larger than kMaxMessageBytes is dropped without a signal.
 * Because handOff blocks, the tests run it on a worker thread while the main thread's event loop
 * serves the listener.
 */
#include "core/platform/single_instance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plivan {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  // The socket lives in the temporary folder, so each test gets its own name.
  QString socketName() const { return folder_.filePath(QStringLiteral("plivan.sock")); }

  // A second start, from another thread while this one serves the socket.
  bool handOffFromSecondStart(const QString& path) {
    // While handOff runs on the thread pool, qWaitFor keeps this thread's event loop running so
    // the listener can accept and read. The wait is capped at 10 s.
    QFuture<bool> handed =
        QtConcurrent::run([name = socketName(), path] { return SingleInstance::handOff(name, path); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return handed.isFinished(); }, 10000));
    return handed.result();
  }

  QTemporaryDir folder_;
};

TEST_F(SingleInstanceTest, WithNobodyRunningTheStartKeepsItsFile) {
  EXPECT_FALSE(SingleInstance::handOff(socketName(), QStringLiteral("/tmp/kutu.gcode"), 500));
}

TEST_F(SingleInstanceTest, TheRunningProgramReceivesEachSecondStartsFileAsSent) {
  SingleInstance running(socketName());
  ASSERT_TRUE(running.listen());
  QSignalSpy activated(&running, &SingleInstance::activated);
  // The paths cover non-ASCII letters and spaces, an embedded newline, and an empty path. Each
  // must arrive byte for byte.
  const QStringList paths = {QStringLiteral("/home/usta/Masaüstü/Çift Kafa ŞİŞE.gcode"),
                             QStringLiteral("/tmp/iki\nsatır.gcode"),  // a newline is legal in a name
                             QStringLiteral("")};  // a start without a file only raises the window
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(handOffFromSecondStart(path));
    // The signal arrives asynchronously. takeFirst consumes it, so the next pass must wait for a
    // new emission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activated.isEmpty(); }, 5000));
    EXPECT_EQ(activated.takeFirst().at(0).toString(), path);
  }
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedRunIsTakenOver) {
  // A bound socket whose process is gone: the file stays, nobody accepts on it.
  const QByteArray path = socketName().toUtf8();
  // Binds a raw socket and closes it without listening. This leaves a socket file on disk with no
  // one accepting on it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zero-initialized, so the copied path stays terminated as long as it is shorter
  // than sun_path.
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(socketName()));

  // Connecting to the leftover file fails, so the second start keeps its file.
  EXPECT_FALSE(SingleInstance::handOff(socketName(), QString(), 500));
  SingleInstance running(socketName());
  // Listening must succeed even though the stale file is still there.
  EXPECT_TRUE(running.listen());
  EXPECT_TRUE(handOffFromSecondStart(QStringLiteral("/tmp/a.stl")));
}

TEST_F(SingleInstanceTest, AMessageLongerThanAnyPathIsDroppedUnread) {
  SingleInstance running(socketName());
  ASSERT_TRUE(running.listen());
  QSignalSpy activated(&running, &SingleInstance::activated);
  QLocalSocket sender;
  sender.connectToServer(socketName());
  ASSERT_TRUE(sender.waitForConnected(2000));
  // Sends 10 bytes more than kMaxMessageBytes. The listener is expected to close the connection
  // rather than read it.
  sender.write(QByteArray(SingleInstance::kMaxMessageBytes + 10, 'a'));
  EXPECT_TRUE(QTest::qWaitFor([&] { return sender.state() == QLocalSocket::UnconnectedState; }, 5000));
  EXPECT_TRUE(activated.isEmpty());
  // A path of thousands of characters (deep folders) still arrives.
  const QString longest(SingleInstance::kMaxMessageBytes / 2, QLatin1Char('b'));
  EXPECT_TRUE(handOffFromSecondStart(longest));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !activated.isEmpty(); }, 5000));
}

}  // namespace
}  // namespace plivan
