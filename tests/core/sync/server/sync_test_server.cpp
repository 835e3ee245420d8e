/*
 * Runs a test HTTP/1.1 sync service on a free loopback port, driven by the Qt event loop. Each
 * connection buffers bytes until a full request parses, records it in requests_, and passes it to
 * onRequest. onRequest runs the optional hook, then uses any queued failure for that path, and
 * otherwise lets handle route by method and path. Creating a vault needs no auth; every other
 * route first passes authorizedVault, which compares the SHA-256 hex of the bearer token with the
 * digest stored at creation. Pushed records get a rising sequence number in entries_, and changes
 * pages them out after a cursor.
 */
#include "sync_test_server.h"

#include "support/loopback_http.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace plivan::test {

namespace {

using Json = nlohmann::ordered_json;

// A header is added only when its value is non-empty. A Failure with an empty content type is
// therefore answered without a Content-Type header.
void write(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType,
           const QByteArray& location = {}) {
  HttpHeaders headers;
  if (!contentType.isEmpty()) headers.append({"Content-Type", contentType});
  if (!location.isEmpty()) headers.append({"Location", location});
  writeHttpAnswer(socket, status, body, headers);
}

// A missing key, or a value that is not a string, gives an empty string, which handle treats as a
// bad request.
QString text(const Json& in, const char* key) {
  const auto it = in.find(key);
  return it != in.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

// Parsing with exceptions turned off turns a malformed body into a discarded value instead of
// throwing. Lookups on it then find nothing, so handle answers 400 rather than failing.
Json SyncRequest::json() const {
  return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

SyncTestServer::SyncTestServer() {
  connect(&server_, &QTcpServer::newConnection, this, &SyncTestServer::onConnection);
  // Port 0 lets the system choose a free port, and baseUrl reads it back.
  server_.listen(QHostAddress::LocalHost, 0);
}

QString SyncTestServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

// Failures queue per path in arrival order. skip counts how many requests to that path still get a
// normal answer before this failure fires.
void SyncTestServer::failRequest(const QString& path, Failure failure, int skip) {
  failures_[path].append({skip, std::move(failure)});
}

int SyncTestServer::countRequests(const QByteArray& method, const QString& path) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const SyncRequest& r) {
    return r.method == method && r.path == path;
  }));
}

void SyncTestServer::addRecord(const QString& vaultId, Json record) {
  // The sequence is incremented before use, so the first record gets 1 and a cursor of 0 means
  // "before everything".
  entries_.push_back({++sequence_, vaultId, std::move(record)});
}

void SyncTestServer::onConnection() {
  // One newConnection signal can cover several sockets, so the loop drains them all.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // The buffer is shared by all copies of the lambda, so bytes from successive readyRead signals
    // build up in one place for this socket.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      // Nothing comes back until a whole request has arrived. Partial data stays in the buffer
      // until the next readyRead.
      const auto http = takeHttpRequest(*buffer);
      if (!http) return;
      SyncRequest request{http->method, {}, {}, http->headers, http->body};
      const QString target = QString::fromUtf8(http->target);
      // The target is split at its first '?' into path and query.
      const int question = static_cast<int>(target.indexOf(QLatin1Char('?')));
      request.path = question < 0 ? target : target.left(question);
      request.query = question < 0 ? QString() : target.mid(question + 1);
      // Every request is recorded before any failure applies, so hung, dropped and failed requests
      // still appear in requests() and countRequests.
      requests_.append(request);
      onRequest(socket, request);
    });
  }
}

void SyncTestServer::onRequest(QTcpSocket* socket, const SyncRequest& request) {
  if (hook_) hook_(request);
  auto pending = failures_.find(request.path);
  if (pending != failures_.end() && !pending->isEmpty()) {
    // While skip is above zero, the request only lowers it and gets the normal answer; the failure
    // stays queued.
    if (pending->first().skip > 0) {
      --pending->first().skip;
    } else {
      const Failure failure = pending->takeFirst().failure;
      switch (failure.kind) {
        // The socket stays open with no reply, so only the client's time limit ends the request.
        case Failure::Hang:
          return;  // read, never answer
        case Failure::Drop:
          // Cut off in the middle of the body: the client must not take it for a stale connection.
          socket->write(
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 5000\r\n\r\n{\"kay");
          socket->flush();
          socket->abort();
          return;
        case Failure::Status:
          write(socket, failure.status, failure.body, failure.contentType, failure.location);
          return;
      }
    }
  }
  const Answer answer = handle(request);
  write(socket, answer.status, QByteArray::fromStdString(answer.body.dump()),
        "application/json; charset=utf-8");
}

QString SyncTestServer::authorizedVault(const SyncRequest& request, int& status) const {
  const QString vaultId = QString::fromUtf8(request.headers.value("x-kasa-id"));
  const QByteArray auth = request.headers.value("authorization");
  const auto vault = vaults_.find(vaultId);
  if (vault == vaults_.end()) {
    status = 404;
    return {};
  }
  // The digest covers everything after the 7 characters of "Bearer ". The prefix is checked as
  // well, so another scheme gives 401. An unknown vault ID gives 404 before the token is looked
  // at.
  const QByteArray digest = QCryptographicHash::hash(auth.mid(7), QCryptographicHash::Sha256).toHex();
  if (!auth.startsWith("Bearer ") || QString::fromLatin1(digest) != vault->second) {
    status = 401;
    return {};
  }
  status = 200;
  return vaultId;
}

SyncTestServer::Answer SyncTestServer::handle(const SyncRequest& request) {
  const Json in = request.json();
  // Creating a vault is idempotent. A new ID stores the digest and answers 201, the same ID with
  // the same digest answers 200, and a different digest answers 403.
  if (request.method == "POST" && request.path == QStringLiteral("/v1/kasa")) {
    const QString vaultId = text(in, "kasa_id");
    const QString digest = text(in, "belirtec_ozeti");
    if (vaultId.isEmpty() || digest.isEmpty()) return {400, Json{{"hata", "gecersiz_istek"}}};
    const auto it = vaults_.find(vaultId);
    if (it == vaults_.end()) {
      vaults_[vaultId] = digest;
      return {201, Json{{"kasa_id", vaultId.toStdString()}}};
    }
    if (it->second != digest) return {403, Json{{"hata", "yetkisiz"}}};
    return {200, Json{{"kasa_id", vaultId.toStdString()}}};
  }
  int status = 0;
  const QString vaultId = authorizedVault(request, status);
  // A 401 and a 404 from authorizedVault both come back with the same error body.
  if (status != 200) return {status, Json{{"hata", "yetkisiz"}}};
  if (request.method == "PUT" && request.path == QStringLiteral("/v1/kayitlar")) {
    const auto list = in.find("kayitlar");
    if (list == in.end() || !list->is_array()) return {400, Json{{"hata", "gecersiz_istek"}}};
    // Every element is appended as sent, with no check for duplicates, and the answer reports how
    // many were taken.
    for (const auto& record : *list) addRecord(vaultId, record);
    return {200, Json{{"alinan", list->size()}}};
  }
  if (request.method == "GET" && request.path == QStringLiteral("/v1/degisiklikler"))
    return changes(vaultId, request.query);
  // Deleting removes the vault and all its entries. A later request for it then gets 404 from
  // authorizedVault.
  if (request.method == "DELETE" && request.path == QStringLiteral("/v1/kasa")) {
    vaults_.erase(vaultId);
    std::erase_if(entries_, [&](const Entry& e) { return e.vaultId == vaultId; });
    return {200, Json::object()};
  }
  return {404, Json{{"hata", "bulunamadi"}}};
}

// A missing "sonra" parses as 0. The page size is the client's limit capped by maxPageSize_, and a
// missing limit gives 0 and so an empty page. For example, with 250 entries, after=0 and
// limit=100, the page holds sequences 1–100, the cursor becomes 100, and kalan_var is true because
// entry 101 was found.
SyncTestServer::Answer SyncTestServer::changes(const QString& vaultId, const QString& query) const {
  const QUrlQuery parameters(query);
  const long long after = parameters.queryItemValue(QStringLiteral("sonra")).toLongLong();
  const int limit = std::min(parameters.queryItemValue(QStringLiteral("limit")).toInt(), maxPageSize_);
  Json page = Json::array();
  long long cursor = after;
  bool more = false;
  for (const Entry& entry : entries_) {
    if (entry.vaultId != vaultId || entry.sequence <= after) continue;
    // kalan_var is set only when another matching entry exists past the limit. A page that exactly
    // empties the vault reports none left.
    if (static_cast<int>(page.size()) >= limit) {
      more = true;
      break;
    }
    page.push_back(entry.record);
    // The cursor is the last sequence put on the page; on an empty page it stays at the requested
    // value.
    cursor = entry.sequence;
  }
  return {200, Json{{"kayitlar", page}, {"yeni_imlec", cursor}, {"kalan_var", more}}};
}

}  // namespace plivan::test
