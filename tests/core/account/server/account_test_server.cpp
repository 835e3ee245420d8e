/*
 * Runs a scripted account service on a loopback QTcpServer. Each connection's bytes accumulate
 * until a full HTTP request parses; the request is then appended to requests_ and, unless the
 * server is silent, answered. respond prefers a queued canned answer for the path and uses it
 * once; otherwise it calls handle, which serves the paths that need no session and passes every
 * other path to handleAuthenticated, which first resolves the Bearer token through sessions_.
 * accounts_, sessions_, resetCodes_ and resetTokens_ are the state every handler reads and
 * changes, and counter_ numbers every token and code in issue order.
 */
#include "account_test_server.h"

#include "support/loopback_http.h"

#include <QTcpSocket>

#include <memory>

namespace plivan::test {

namespace {

using Json = nlohmann::ordered_json;

// Returns the string at key, or an empty QString when the key is missing, its value is not a
// string, or the input is not an object, since a discarded parse result has no keys.
QString text(const nlohmann::json& in, const char* key) {
  const auto it = in.find(key);
  return it != in.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// True only when every key holds a non-empty string; one missing, non-string or empty value fails
// the whole check.
bool hasText(const nlohmann::json& in, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto it = in.find(key);
    if (it == in.end() || !it->is_string() || it->get<std::string>().empty()) return false;
  }
  return true;
}

// Builds the error body with the code under "hata" and adds a "mesaj" text only when one is given.
Json error(const char* code, const char* message = nullptr) {
  Json body{{"hata", code}};
  if (message != nullptr) body["mesaj"] = message;
  return body;
}

std::string s(const QString& value) {
  return value.toStdString();
}

}  // namespace

// Parses without exceptions, so a body that is not JSON gives a discarded value instead of
// throwing.
Json RecordedRequest::json() const {
  return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

AccountTestServer::AccountTestServer() {
  connect(&server_, &QTcpServer::newConnection, this, &AccountTestServer::onConnection);
  // Port 0 lets the system choose a free port; port() and baseUrl() report the one chosen.
  server_.listen(QHostAddress::LocalHost, 0);
}

QString AccountTestServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Scans from the newest request back, so repeated requests to one path yield the latest; nullptr
// when the path was never hit.
const RecordedRequest* AccountTestServer::lastRequestTo(const QString& path) const {
  for (auto it = requests_.crbegin(); it != requests_.crend(); ++it) {
    if (it->path == path) return &*it;
  }
  return nullptr;
}

// The pointer refers into accounts_ and stays valid until that account is deleted.
const AccountTestServer::Account* AccountTestServer::account(const QString& eposta) const {
  const auto it = accounts_.find(eposta);
  return it == accounts_.end() ? nullptr : &it->second;
}

QString AccountTestServer::verificationCode(const QString& eposta) const {
  const auto* found = account(eposta);
  // Empty when the e-mail has no account.
  return found != nullptr ? found->verificationCode : QString();
}

void AccountTestServer::onConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // One buffer per socket, shared by the lambda across readyRead calls, so a request split over
    // several reads is gathered before it is parsed.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const auto http = takeHttpRequest(*buffer);
      // No complete request yet; wait for more bytes.
      if (!http) return;
      const RecordedRequest request{http->method, QString::fromUtf8(http->target), http->headers, http->body};
      // Recorded before the silent check, so a silent server still lists every request it
      // received.
      requests_.append(request);
      if (!silent_) respond(socket, request);
    });
  }
}

void AccountTestServer::respond(QTcpSocket* socket, const RecordedRequest& request) {
  CannedAnswer out;
  // A canned answer serves one request only and is then erased; later requests to the same path
  // reach the normal handler.
  if (auto it = canned_.find(request.path); it != canned_.end()) {
    out = *it;
    canned_.erase(it);
  } else {
    const Answer answer = handle(request);
    out.status = answer.status;
    out.body = QByteArray::fromStdString(answer.body.dump());
    // Only computed answers get this Content-Type; a canned answer sends just the headers it was
    // queued with.
    out.headers.append(
        std::make_pair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
  }
  writeHttpAnswer(socket, out.status, out.body, out.headers);
}

AccountTestServer::Account* AccountTestServer::sessionAccount(const RecordedRequest& request) {
  // Header names are stored in lower case, hence the lower-case lookup key.
  const QByteArray auth = request.headers.value("authorization");
  if (!auth.startsWith("Bearer ")) return nullptr;
  // mid(7) strips the seven characters of "Bearer ". An unknown token, or a token whose account is
  // gone, yields nullptr.
  const auto session = sessions_.find(QString::fromUtf8(auth.mid(7)));
  if (session == sessions_.end()) return nullptr;
  const auto it = accounts_.find(session->second);
  return it == accounts_.end() ? nullptr : &it->second;
}

AccountTestServer::Answer AccountTestServer::handle(const RecordedRequest& request) {
  // A body that fails to parse becomes a discarded value, so every text() below yields an empty
  // string and every hasText check fails.
  const auto in = nlohmann::json::parse(request.body.constData(),
                                        request.body.constData() + request.body.size(), nullptr, false);
  const QString& path = request.path;
  const QString eposta = text(in, "eposta");
  // Tokens and codes draw on the same counter_, so each issued value is distinct and numbered in
  // issue order.
  const auto newToken = [this](const char* prefix) {
    return QString::fromLatin1(prefix) + QString::number(++counter_) + QStringLiteral("_x");
  };
  // Codes always have six digits: 100000 plus a remainder below 900000. With counter_ at 1 the
  // code is 100000 + 7919 = 107919.
  const auto newCode = [this] {
    return QStringLiteral("%1").arg(100000 + (++counter_ * 7919) % 900000);
  };

  if (path == QStringLiteral("/v1/hesap/kayit")) {
    // Every field must be a non-empty string, or the answer is 400 before any duplicate check.
    if (!hasText(in, {"eposta", "giris_gizlisi", "kasa_id", "sarili_anahtar", "kasa_belirtec_ozeti",
                      "cihaz_adi"})) {
      return {400, error("gecersiz_istek", "Eksik alan.")};
    }
    if (accounts_.count(eposta) != 0) return {409, error("eposta_kullanimda")};
    Account& account = accounts_[eposta];
    // Braced initialisers run left to right. On a fresh server hesapId takes counter 1
    // ("hesap_1_x"), the verification code takes counter 2 (100000 + 15838 = 115838), and the
    // session token below takes counter 3 ("oturum_3_x").
    account = Account{newToken("hesap_"),
                      eposta,
                      text(in, "giris_gizlisi"),
                      text(in, "kasa_id"),
                      text(in, "sarili_anahtar"),
                      text(in, "kasa_belirtec_ozeti"),
                      {},
                      {},
                      {},
                      false,
                      newCode(),
                      0};
    const QString token = newToken("oturum_");
    // The new account gets a session at once; the reply carries its token with both flags false.
    sessions_[token] = eposta;
    return {201, Json{{"hesap_id", s(account.hesapId)},
                      {"oturum_belirteci", s(token)},
                      {"eposta_dogrulandi", false},
                      {"anahtar_emaneti_var", false}}};
  }
  if (path == QStringLiteral("/v1/hesap/giris")) {
    const auto it = accounts_.find(eposta);
    // An unknown e-mail and a wrong giris_gizlisi give the same 401, so the reply does not tell
    // which one failed.
    if (it == accounts_.end() || it->second.girisGizlisi != text(in, "giris_gizlisi")) {
      return {401, error("gecersiz_giris")};
    }
    const Account& account = it->second;
    const QString token = newToken("oturum_");
    sessions_[token] = eposta;
    return {200, Json{{"hesap_id", s(account.hesapId)},
                      {"kasa_id", s(account.kasaId)},
                      {"sarili_anahtar", s(account.sariliAnahtar)},
                      {"oturum_belirteci", s(token)},
                      {"eposta_dogrulandi", account.dogrulandi},
                      {"anahtar_emaneti_var", account.anahtar.has_value()}}};
  }
  if (path == QStringLiteral("/v1/hesap/sifre-sifirla-iste")) {
    // Answers 200 whether or not the account exists; a second request replaces the earlier code.
    if (accounts_.count(eposta) != 0) resetCodes_.insert(eposta, newCode());
    return {200, Json::object()};
  }
  if (path == QStringLiteral("/v1/hesap/sifre-sifirla-dogrula")) {
    if (!resetCodes_.contains(eposta)) return {404, error("kod_bulunamadi")};
    // A wrong code gets a fixed kalan_deneme of 4 and leaves the code in place; this path counts
    // no attempts.
    if (resetCodes_.value(eposta) != text(in, "kod"))
      return {400, Json{{"hata", "gecersiz_kod"}, {"kalan_deneme", 4}}};
    // The code works once: it is removed on success, so a second verification gets 404.
    resetCodes_.remove(eposta);
    const QString token = newToken("sifirlama_");
    resetTokens_[token] = eposta;
    return {200, Json{{"sifirlama_belirteci", s(token)}, {"kasa_id", s(accounts_.at(eposta).kasaId)}}};
  }
  if (path == QStringLiteral("/v1/hesap/sifre-sifirla-anahtar") ||
      path == QStringLiteral("/v1/hesap/sifre-sifirla-uygula")) {
    // Both paths need the token issued by the verification step above.
    const auto reset = resetTokens_.find(text(in, "sifirlama_belirteci"));
    if (reset == resetTokens_.end()) return {400, error("gecersiz_belirtec")};
    Account& account = accounts_.at(reset->second);
    // The key lookup leaves the reset token in resetTokens_, so the same token can afterwards be
    // used to apply the new secret.
    if (path.endsWith(QStringLiteral("anahtar"))) {
      // The escrow switch is checked first, so while it is off the answer is 503 even for accounts
      // that hold a key.
      if (!escrowEnabled_) return {503, error("emanet_kapali")};
      if (!account.anahtar) return {404, error("emanet_yok")};
      return {200, Json{{"anahtar", s(*account.anahtar)}, {"kasa_id", s(account.kasaId)}}};
    }
    if (!hasText(in, {"yeni_giris_gizlisi", "yeni_sarili_anahtar", "mod"}))
      return {400, error("gecersiz_istek")};
    if (text(in, "mod") == QStringLiteral("yeni_kasa")) {
      // eski_veriyi_sil must be exactly true; otherwise the answer is 400 and nothing changes. The
      // new kasaId and kasaBelirtecOzeti are read with text(), so a missing one becomes an empty
      // string.
      if (in.value("eski_veriyi_sil", false) != true) return {400, error("onay_gerekli")};
      account.kasaId = text(in, "yeni_kasa_id");
      account.kasaBelirtecOzeti = text(in, "yeni_kasa_belirtec_ozeti");
      account.anahtar.reset();
      account.kurtarmaSarili.reset();
      account.kurtarmaGizlisi.reset();
    }
    account.girisGizlisi = text(in, "yeni_giris_gizlisi");
    account.sariliAnahtar = text(in, "yeni_sarili_anahtar");
    resetTokens_.erase(reset);
    // Applying the reset ends every session of the account, so old tokens get 401 afterwards.
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second == account.eposta; });
    return {200, Json::object()};
  }
  if (path == QStringLiteral("/v1/hesap/kurtarma-hazirla")) {
    const auto it = accounts_.find(eposta);
    // Needs no session; 404 when the e-mail is unknown or kurtarmaSarili was never set.
    if (it == accounts_.end() || !it->second.kurtarmaSarili) return {404, error("kurtarma_yok")};
    return {200, Json{{"kasa_id", s(it->second.kasaId)}, {"kurtarma_sarili", s(*it->second.kurtarmaSarili)}}};
  }
  // Every other path, unknown ones included, needs a session, so an unknown path without a valid
  // token gets 401 rather than 404.
  return handleAuthenticated(request, in);
}

AccountTestServer::Answer AccountTestServer::handleAuthenticated(const RecordedRequest& request,
                                                                 const nlohmann::json& in) {
  Account* account = sessionAccount(request);
  if (account == nullptr) return {401, error("oturum_gecersiz", "Oturum geçersiz.")};
  const QString& path = request.path;
  const bool isDelete = request.method == "DELETE";
  if (path == QStringLiteral("/v1/hesap/eposta-dogrulama-iste")) {
    // Same six-digit scheme as newCode in handle; a new code also resets the wrong-attempt count.
    account->verificationCode = QStringLiteral("%1").arg(100000 + (++counter_ * 7919) % 900000);
    account->wrongCodeAttempts = 0;
    return {200, Json{{"mesaj", "Yeni kod gönderildi."}}};
  }
  if (path == QStringLiteral("/v1/hesap/eposta-dogrula")) {
    // After five wrong codes every further try is refused, the correct code included, until a new
    // code is requested.
    if (account->wrongCodeAttempts >= 5) return {400, error("kod_bloke")};
    if (text(in, "kod") != account->verificationCode) {
      ++account->wrongCodeAttempts;
      // kalan_deneme counts down: the first wrong code reports 4 and the fifth reports 0.
      return {400, Json{{"hata", "gecersiz_kod"}, {"kalan_deneme", 5 - account->wrongCodeAttempts}}};
    }
    // The code stays stored after success, so sending it again verifies again.
    account->dogrulandi = true;
    return {200, Json::object()};
  }
  if (path == QStringLiteral("/v1/hesap/sifre-degistir")) {
    // Unlike applying a reset, changing the secret here leaves existing sessions open.
    if (text(in, "eski_giris_gizlisi") != account->girisGizlisi) return {401, error("gecersiz_giris")};
    account->girisGizlisi = text(in, "yeni_giris_gizlisi");
    account->sariliAnahtar = text(in, "yeni_sarili_anahtar");
    return {200, Json::object()};
  }
  if (path == QStringLiteral("/v1/hesap/kurtarma-ayarla")) {
    if (!hasText(in, {"kurtarma_sarili", "kurtarma_gizlisi"})) return {400, error("gecersiz_istek")};
    account->kurtarmaSarili = text(in, "kurtarma_sarili");
    account->kurtarmaGizlisi = text(in, "kurtarma_gizlisi");
    return {200, Json::object()};
  }
  if (path == QStringLiteral("/v1/hesap/anahtar-emaneti")) {
    // Checked before the method, so both storing and DELETE give 503 while escrow is off.
    if (!escrowEnabled_) return {503, error("emanet_kapali")};
    if (isDelete) {
      account->anahtar.reset();
    } else {
      if (!hasText(in, {"anahtar"})) return {400, error("gecersiz_istek")};
      account->anahtar = text(in, "anahtar");
    }
    return {200, Json::object()};
  }
  if (path == QStringLiteral("/v1/hesap/cikis")) {
    // Removes only the token used for this request; other sessions of the account stay open.
    sessions_.erase(QString::fromUtf8(request.headers.value("authorization").mid(7)));
    return {200, Json::object()};
  }
  // Only DELETE on this exact path deletes the account; other methods fall through to 404.
  if (path == QStringLiteral("/v1/hesap") && isDelete) {
    if (text(in, "giris_gizlisi") != account->girisGizlisi) return {401, error("gecersiz_giris")};
    // Copied so the key outlives the account entry that is erased below.
    const QString eposta = account->eposta;
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second == eposta; });
    accounts_.erase(eposta);
    return {200, Json::object()};
  }
  // Reached only with a valid session and a path none of the branches above matched.
  return {404, error("bulunamadi")};
}

}  // namespace plivan::test
