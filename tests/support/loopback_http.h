#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <optional>
#include <utility>

class QTcpSocket;

namespace plivan::test {

// The HTTP/1.1 plumbing the loopback test services share: reading requests off a connection and
// writing one answer before closing it.
struct HttpRequest {
  QByteArray method;
  QByteArray target;                      // path with its query, as sent
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Takes the first whole request (head and Content-Length body) off the buffer; nothing while it
// has not all arrived.
std::optional<HttpRequest> takeHttpRequest(QByteArray& buffer);

void writeHttpAnswer(QTcpSocket* socket, int status, const QByteArray& body, const HttpHeaders& headers);

// An HTTP/1.1 server on 127.0.0.1 that answers from a script, for the ways a real server can
// misbehave on the wire: every request is recorded and gets the next answer queued for its path
// (query left out), or the default answer.
class ScriptedHttpServer : public QObject {
 public:
  enum class Delivery {
    Whole,              // Content-Length and the whole body, then close
    Chunked,            // no Content-Length: the body comes in chunks of 64 KiB
    ShortBody,          // a Content-Length larger than the body that is sent, then close
    StallAfterHeaders,  // the head and half of the body, then nothing until the server gives up
    Trickle,            // the whole body, one byte every 25 ms
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    HttpHeaders headers;
    Delivery delivery = Delivery::Whole;
  };
  // A stalled answer is closed after this long, so that a client without a time limit ends too.
  static constexpr int kGiveUpMs = 4000;

  ScriptedHttpServer();
  quint16 port() const { return server_.serverPort(); }
  QString baseUrl() const;  // http://127.0.0.1:PORT

  void queue(const QByteArray& path, Answer answer) { queued_[path].append(std::move(answer)); }
  void setDefaultAnswer(Answer answer) { default_ = std::move(answer); }
  const QList<HttpRequest>& requests() const { return requests_; }
  int hits(const QByteArray& path) const;

 private:
  void onConnection();
  void answer(QTcpSocket* socket, const Answer& answer);

  QTcpServer server_;
  QHash<QByteArray, QList<Answer>> queued_;
  Answer default_{404, "{}", {}, Delivery::Whole};
  QList<HttpRequest> requests_;
};

}  // namespace plivan::test
