/*
 * Serves scripted HTTP answers on a loopback port for tests of network code. takeHttpRequest cuts
 * one complete request off the front of a connection's buffer. ScriptedHttpServer records each
 * request it gets and answers it from the queue for its path, with the query dropped, or with the
 * default answer. Each answer mode sends a Connection: close header. The modes send the answer
 * whole, chunked, with a body shorter than its Content-Length, stalled halfway, or one byte every
 * 25 ms.
 */
#include "support/loopback_http.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace plivan::test {
namespace {

// Reason phrases for the statuses the tests use; any other status gets the placeholder phrase
// Status.
QByteArray reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Drops the query, so queued answers and hit counts go by path alone.
QByteArray pathOf(const QByteArray& target) {
  const int question = static_cast<int>(target.indexOf('?'));
  return question < 0 ? target : target.left(question);
}

}  // namespace

std::optional<HttpRequest> takeHttpRequest(QByteArray& buffer) {
  // Until the blank line arrives nothing is taken and the buffer stays as it is, so a later read
  // can complete it.
  const int headerEnd = static_cast<int>(buffer.indexOf("\r\n\r\n"));
  if (headerEnd < 0) return std::nullopt;
  HttpRequest request;
  // Lines are split on \n only; trimmed() removes the trailing \r from the first line, and the
  // header names and values are trimmed as well.
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.target = first.value(1);
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = static_cast<int>(lines[i].indexOf(':'));
    // colon > 0 skips lines with no name before a colon.
    if (colon > 0)
      request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  // A request without Content-Length counts as having an empty body.
  const int length = request.headers.value("content-length", "0").toInt();
  // While the body is still arriving the buffer is left untouched. Once it is whole, the request
  // is removed from the buffer, so any bytes after it stay for the next call.
  if (buffer.size() < headerEnd + 4 + length) return std::nullopt;
  request.body = buffer.mid(headerEnd + 4, length);
  buffer.remove(0, headerEnd + 4 + length);
  return request;
}

void writeHttpAnswer(QTcpSocket* socket, int status, const QByteArray& body, const HttpHeaders& headers) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  // Connection: close matches the disconnect right after the write.
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(head + body);
  socket->disconnectFromHost();
}

ScriptedHttpServer::ScriptedHttpServer() {
  connect(&server_, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
  server_.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

int ScriptedHttpServer::hits(const QByteArray& path) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const HttpRequest& r) { return pathOf(r.target) == path; }));
}

void ScriptedHttpServer::onConnection() {
  // Each connection gets a buffer of its own, shared into the readyRead lambda so it lives as long
  // as that handler.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const auto request = takeHttpRequest(*buffer);
      if (!request) return;
      requests_.append(*request);
      auto& waiting = queued_[pathOf(request->target)];
      // Queued answers for a path go out first, in order; once they run out, the default answer is
      // used.
      answer(socket, waiting.isEmpty() ? default_ : waiting.takeFirst());
    });
  }
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const Answer& answer) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
  for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
  if (answer.delivery == Delivery::Chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else {
    // ShortBody promises 100 bytes more than it sends and then closes, so the reader sees the body
    // end early.
    const qsizetype extra = answer.delivery == Delivery::ShortBody ? 100 : 0;
    head += "Content-Length: " + QByteArray::number(answer.body.size() + extra) + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  switch (answer.delivery) {
    case Delivery::Whole:
    case Delivery::ShortBody:
      socket->write(head + answer.body);
      socket->disconnectFromHost();
      return;
    case Delivery::Chunked: {
      QByteArray wire = head;
      // Chunks of up to 65536 bytes, each preceded by its size in hex, followed by the zero-length
      // chunk that ends the body.
      for (qsizetype at = 0; at < answer.body.size(); at += 65536) {
        const QByteArray chunk = answer.body.mid(at, 65536);
        wire += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
      }
      socket->write(wire + "0\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    case Delivery::StallAfterHeaders:
      // Half the body is sent and the socket stays open until kGiveUpMs has passed; then it is
      // aborted instead of closed.
      socket->write(head + answer.body.left(answer.body.size() / 2));
      socket->flush();
      QTimer::singleShot(kGiveUpMs, socket, [socket] { socket->abort(); });
      return;
    case Delivery::Trickle: {
      socket->write(head);
      // The timer is a child of the socket, so it goes when the socket is deleted. sent counts the
      // bytes written, one per tick.
      auto* timer = new QTimer(socket);
      auto sent = std::make_shared<qsizetype>(0);
      connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = answer.body] {
        // Once every byte is out, the timer stops and the connection is closed.
        if (*sent >= body.size()) {
          timer->stop();
          socket->disconnectFromHost();
          return;
        }
        socket->write(body.mid((*sent)++, 1));
      });
      timer->start(25);
      return;
    }
  }
}

}  // namespace plivan::test
