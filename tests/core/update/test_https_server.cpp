/*
 * Serves canned HTTP/1.1 responses to tests over TLS on a loopback port picked by the system. The
 * constructor builds a TLS server, or in silent mode a plain TCP server that accepts connections
 * and never replies. accept gives each connection a buffer that fills until the header block ends;
 * serve then reads the path from the request line, records a hit and the headers for it, and
 * writes the routed response or a 404. A body with a chunk delay goes out through trickle, which
 * schedules itself on a timer until the whole body is sent. Routes, hit counts and last headers
 * are hashes keyed by path.
 */
#include "test_https_server.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace plivan::test {

// Silent mode uses a plain QTcpServer, so a client's TLS handshake is never answered and the
// client sees a server that has gone quiet.
TestHttpsServer::TestHttpsServer(const TestTlsIdentity& identity, bool silent) : silent_(silent) {
  if (silent) {
    server_ = std::make_unique<QTcpServer>();
  } else {
    auto tls = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    // The server never asks the client for a certificate; only the client checks the server's.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(configuration);
    server_ = std::move(tls);
  }
  // Connected before listen, so no connection can arrive before a handler is in place.
  connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpsServer::accept);
  // Port 0 lets the system choose a free port. A failure throws, so a test fails at once rather
  // than later at a connection attempt.
  if (!server_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("test server cannot listen");
}

// Meaningful only because the constructor either listened successfully or threw.
quint16 TestHttpsServer::port() const {
  return server_->serverPort();
}

QString TestHttpsServer::baseUrl() const {
  return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

// QHash::insert replaces any earlier response for the same path, so a test can re-route a path
// between cases.
void TestHttpsServer::route(const QString& path, TestResponse response) {
  routes_.insert(path, std::move(response));
}

// Adds up every counted path, including unrouted ones that were answered with 404.
int TestHttpsServer::totalHits() const {
  int total = 0;
  for (const int count : hits_) total += count;
  return total;
}

// Loops until nextPendingConnection returns null, so every connection queued behind one signal is
// taken. Each socket deletes itself once disconnected. A silent server keeps the socket open with
// no read handler. The buffer sits in a shared_ptr because the lambda is copied into the
// connection and must keep the bytes from one readyRead to the next.
void TestHttpsServer::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (silent_) continue;
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      // Only the header block is awaited; any request body is ignored.
      if (buffer->contains("\r\n\r\n")) serve(socket, *buffer);
    });
  }
}

void TestHttpsServer::serve(QTcpSocket* socket, const QByteArray& request) {
  // Removes this connection's read handler, so later bytes on the same socket cannot trigger a
  // second response: one request per connection.
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  const QByteArray requestLine = request.left(request.indexOf("\r\n"));
  // From "GET /indir/p.zip HTTP/1.1", splitting on spaces puts "/indir/p.zip" at index 1. value(1)
  // gives an empty path when the line has no space. A query string stays part of the path.
  const QString path = QString::fromLatin1(requestLine.split(' ').value(1));
  // Counted before the route lookup, so requests for unrouted paths show up in the hit counts too.
  hits_[path] += 1;
  // The stored block ends before the blank line and is overwritten on each request, so it is
  // always the latest request for that path.
  headers_.insert(path, request.left(request.indexOf("\r\n\r\n")));
  const TestResponse response =
      routes_.value(path, TestResponse{404, QByteArrayLiteral("not found"), {}, true});

  // "Connection: close" matches the server closing the socket after every response.
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\nConnection: close\r\n";
  if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
  // Without this header the client can only find the end of the body when the connection closes.
  if (response.withContentLength)
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  socket->write(head + "\r\n");
  if (response.chunkDelayMs <= 0) {
    socket->write(response.body);
    // disconnectFromHost waits until pending writes are sent before closing, so the body is not
    // cut off.
    socket->disconnectFromHost();
    return;
  }
  // A QPointer turns null once the socket is deleted, so a client that leaves in mid-transfer
  // stops the timer chain instead of leaving it writing to a freed socket.
  trickle(QPointer<QTcpSocket>(socket), response.body, 0, response.chunkDelayMs);
}

// Each call writes one 16 KiB slice and schedules the next one. A 300 KiB body goes out as 19
// writes, the last one 12 KiB, and a 20th call finds the offset past the end and closes the
// connection.
void TestHttpsServer::trickle(QPointer<QTcpSocket> socket, QByteArray body, qsizetype offset, int delayMs) {
  if (!socket) return;
  constexpr qsizetype kChunk = 16 * 1024;
  if (offset >= body.size()) {
    socket->disconnectFromHost();
    return;
  }
  socket->write(body.mid(offset, kChunk));
  // The timer's context is this server, so pending chunks are dropped if the server is destroyed
  // first.
  QTimer::singleShot(delayMs, this, [this, socket, body, offset, delayMs] {
    trickle(socket, body, offset + kChunk, delayMs);
  });
}

}  // namespace plivan::test

// Under a loaded machine a TLS connection that a test abandons (a stalled or timed-out transfer)
// can still be mid-handshake when the process exits; OpenSSL's objects for it are then reported
// from frames inside libcrypto/libssl only. Our own OpenSSL use is checked by base_crypto_tests.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this string once at startup. Each newline-separated rule hides leak
  // reports that come from the named library.
  return "leak:libcrypto.so\nleak:libssl.so\n";
}
