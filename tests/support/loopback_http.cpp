#include "support/loopback_http.h"

#include <QTcpSocket>

namespace plivan::test {
namespace {

QByteArray reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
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

}  // namespace

std::optional<HttpRequest> takeHttpRequest(QByteArray& buffer) {
  const int headerEnd = static_cast<int>(buffer.indexOf("\r\n\r\n"));
  if (headerEnd < 0) return std::nullopt;
  HttpRequest request;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.target = first.value(1);
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = static_cast<int>(lines[i].indexOf(':'));
    if (colon > 0)
      request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  const int length = request.headers.value("content-length", "0").toInt();
  if (buffer.size() < headerEnd + 4 + length) return std::nullopt;
  request.body = buffer.mid(headerEnd + 4, length);
  buffer.remove(0, headerEnd + 4 + length);
  return request;
}

void writeHttpAnswer(QTcpSocket* socket, int status, const QByteArray& body, const HttpHeaders& headers) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(head + body);
  socket->disconnectFromHost();
}

}  // namespace plivan::test
