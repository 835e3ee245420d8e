#pragma once

#include "test_crypto.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QString>
#include <QTcpServer>

#include <memory>

namespace plivan::test {

struct TestResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType;
  bool withContentLength = true;  // without it the body ends when the connection closes
  int chunkDelayMs = 0;           // > 0: the body trickles in 16 KiB chunks, like a slow link
};

// A small HTTPS/1.1 server on 127.0.0.1 that answers fixed responses by path (404 otherwise),
// one request per connection. With `silent` it accepts connections and never answers.
class TestHttpsServer : public QObject {
 public:
  explicit TestHttpsServer(const TestTlsIdentity& identity, bool silent = false);

  quint16 port() const;
  QString baseUrl() const;  // https://127.0.0.1:PORT
  void route(const QString& path, TestResponse response);
  int hits(const QString& path) const { return hits_.value(path); }
  int totalHits() const;
  // The raw header block of the last request for the path.
  QByteArray lastRequestHeaders(const QString& path) const { return headers_.value(path); }

 private:
  void accept();
  void serve(QTcpSocket* socket, const QByteArray& request);
  void trickle(QPointer<QTcpSocket> socket, QByteArray body, qsizetype offset, int delayMs);

  std::unique_ptr<QTcpServer> server_;
  bool silent_;
  QHash<QString, TestResponse> routes_;
  QHash<QString, int> hits_;
  QHash<QString, QByteArray> headers_;
};

}  // namespace plivan::test
