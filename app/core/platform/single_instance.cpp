/*
 * Lets a second start of the program hand a file path to the copy already running, over a local
 * socket. The running side builds a SingleInstance and calls listen to take the name. For each
 * accepted connection it reads one base64 line, answers "ok\n" and emits activated with the
 * decoded path. The starting side calls the static handOff, which writes that line and waits for
 * the reply; only an exact "ok\n" counts as taken. Both sides drop the exchange when
 * peerIsSameUser finds the other process runs as a different user.
 */
#include "core/platform/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace plivan {

namespace {

// The exact reply handOff compares against; any other line, including a cut-off one, means the
// path was not taken.
constexpr char kTaken[] = "ok\n";

}  // namespace

bool peerIsSameUser(const QLocalSocket& socket) {
#ifdef Q_OS_LINUX
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  // On Linux the kernel reports the connected peer's credentials; a failed query counts as a
  // different user.
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                 &length) != 0) {
    return false;
  }
  return credentials.uid == geteuid();
#else
  Q_UNUSED(socket);
  return true;
#endif
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
  // UserAccessOption limits the socket to the current user, which non-Linux builds rely on because
  // peerIsSameUser answers true there.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
  // The runtime folder is the user's own (mode 0700); without one Qt's temporary folder is used
  // and the user id keeps two accounts apart.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#ifdef Q_OS_UNIX
  const QString user = QString::number(geteuid());
#else
  const QString user = qEnvironmentVariable("USERNAME");
#endif
  // Example: with runtime folder /run/user/1000 the name is /run/user/1000/plivan.sock; without
  // one it is plivan-1000 on Unix.
  if (!runtime.isEmpty() && QDir(runtime).exists())
    return QDir(runtime).filePath(QStringLiteral("plivan.sock"));
  return QStringLiteral("plivan-") + user;
}

bool SingleInstance::handOff(const QString& serverName, const QString& path, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!peerIsSameUser(socket)) return false;
  // Base64 keeps any file name (a newline is legal in one) on one line.
  const QByteArray message = path.toUtf8().toBase64() + '\n';
  // The receiver aborts anything over the limit, so a path whose message would exceed it is not
  // sent at all.
  if (message.size() > kMaxMessageBytes) return false;
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The reply may arrive over several reads, so this waits until a whole line is buffered.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.readLine() == kTaken;
}

bool SingleInstance::listen() {
  if (server_.listen(serverName_)) return true;
  if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
  // A program that still accepts on the name keeps it (it may only have been slow to answer);
  // otherwise a crashed run left the socket behind.
  QLocalSocket probe;
  probe.connectToServer(serverName_);
  // A server that answers within 500 ms keeps the name and this run fails; only a name nobody
  // answers on is removed and taken again.
  if (probe.waitForConnected(500)) return false;
  QLocalServer::removeServer(serverName_);
  return server_.listen(serverName_);
}

void SingleInstance::accept() {
  // One newConnection signal can stand for several connections, so all pending ones are drained.
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!peerIsSameUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Bytes may arrive after accept returns, so later readyRead signals call readMessage again;
    // the direct call handles data already buffered.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    // The socket is freed once the peer disconnects, including after readMessage disconnects it.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    readMessage(socket);
  }
}

void SingleInstance::readMessage(QLocalSocket* socket) {
  // Without a full line it waits for more data, but a partial line already over the limit is cut
  // off instead of buffered further.
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
    return;
  }
  // Reading one byte past the limit makes an over-long line show up below as one without a
  // newline.
  const QByteArray line = socket->readLine(kMaxMessageBytes + 1);
  if (!line.endsWith('\n')) {
    socket->abort();
    return;
  }
  // chopped(1) drops the newline, and malformed base64 aborts. An empty line decodes to an empty
  // path, so activated carries no file.
  const auto decoded =
      QByteArray::fromBase64Encoding(line.chopped(1), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    socket->abort();
    return;
  }
  // The reply is flushed before disconnecting so the sender's readLine can see it; activated is
  // emitted last.
  socket->write(kTaken);
  socket->flush();
  socket->disconnectFromServer();
  emit activated(QString::fromUtf8(*decoded));
}

}  // namespace plivan
