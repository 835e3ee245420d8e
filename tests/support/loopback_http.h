#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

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

}  // namespace plivan::test
