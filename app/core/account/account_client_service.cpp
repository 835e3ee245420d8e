/*
 * Speaks the account service's JSON-over-HTTPS protocol. Each public method builds an ordered JSON
 * body and passes it to call, which sends it with sendRequest and judges the answer with
 * parseJsonResponse. A transport failure becomes a NetworkException or an AccountException. A
 * status other than the expected one becomes an exception, chosen first by the answer's "hata"
 * code and then by the status. Requests go to baseUrl_ plus a path, through the shared
 * QNetworkAccessManager and a NetworkPolicy that limits the origins reached; the testing
 * constructor narrows that policy to its own URL.
 */
#include "core/account/account_client_service.h"

#include "base/network/network_error.h"
#include "core/account/account_exception.h"
#include "plivan_build_config.h"

#include <QUrl>

#include <unordered_map>

namespace plivan {

namespace {

// Sent as "cihaz_adi" by registerAccount and login.
const QString kDeviceName = QStringLiteral("Plivan İstemcisi");

QString normalizedEmail(const QString& email) {
  return email.trimmed().toLower();
}
// QString::toStdString yields UTF-8 bytes, the encoding nlohmann::json expects in its strings.
std::string utf8(const QString& text) {
  return text.toStdString();
}

// Raises the exception named by a known error code; unknown codes are left to the status.
void throwIfKnownCode(const std::string& code, const QString& message) {
  using Thrower = void (*)(const QString&);
  // Built once on first use. Each entry throws, so a found code never returns to the caller. A
  // rate-limit code matched here carries 429 but no Retry-After seconds; only the status switch in
  // parseJsonResponse passes those.
  static const std::unordered_map<std::string, Thrower> throwers = {
      {"sinir_asildi",
       [](const QString& m) {
         throw RateLimitExceededException(m, 429);
       }},
      {"gecersiz_kod",
       [](const QString& m) {
         throw InvalidVerificationCodeException(m);
       }},
      {"kod_bloke",
       [](const QString& m) {
         throw CodeBlockedException(m);
       }},
      {"kod_zamani_doldu",
       [](const QString& m) {
         throw CodeExpiredException(m);
       }},
      {"kod_kullanilmis",
       [](const QString& m) {
         throw CodeAlreadyUsedException(m);
       }},
      {"kod_bulunamadi",
       [](const QString& m) {
         throw CodeNotFoundException(m);
       }},
      {"eposta_kapali",
       [](const QString& m) {
         throw EmailServiceUnavailableException(m);
       }},
      {"gecersiz_istek",
       [](const QString& m) {
         throw InvalidRequestException(m);
       }},
      {"gecersiz_belirtec",
       [](const QString& m) {
         throw InvalidResetTokenException(m);
       }},
      {"onay_gerekli",
       [](const QString& m) {
         throw ConfirmationRequiredException(m);
       }},
      {"emanet_kapali",
       [](const QString& m) {
         throw KeyEscrowUnavailableException(m);
       }},
      {"emanet_yok",
       [](const QString& m) {
         throw KeyEscrowNotFoundException(m);
       }},
      {"kasa_kimligi_uyusmazligi",
       [](const QString& m) {
         throw VaultIdMismatchException(m);
       }},
  };
  // An unknown code returns normally, leaving the choice to the status switch in
  // parseJsonResponse.
  if (const auto it = throwers.find(code); it != throwers.end()) it->second(message);
}

// Only a plain count of seconds is accepted: "120 " gives 120. An empty, negative or date-form
// header gives nothing.
std::optional<int> parseRetryAfter(const QByteArray& header) {
  bool ok = false;
  const int seconds = header.trimmed().toInt(&ok, 10);
  if (!ok || seconds < 0) return std::nullopt;
  return seconds;
}

[[noreturn]] void missingKey(const char* key) {
  throw FormatError(
      QStringLiteral("Sunucu yanıtında \"%1\" alanı eksik veya hatalı.").arg(QLatin1String(key)));
}

// An absent, null or non-string field raises FormatError through missingKey.
QString requiredText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) missingKey(key);
  return QString::fromStdString(it->get<std::string>());
}

// An absent or null field gives nothing; a field that is present but not a string still raises
// FormatError.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) missingKey(key);
  return QString::fromStdString(it->get<std::string>());
}

// Raises what a request that brought back no whole answer means to the account screen.
[[noreturn]] void throwAccountFailure(const NetworkError& error) {
  // Unreachable and TimedOut keep the error's own message, and TooLarge becomes a plain
  // AccountException. Every other kind, including any not listed, leaves the switch and becomes a
  // NetworkException with the connection prefix.
  switch (error.kind()) {
    case NetworkError::Kind::Unreachable:
    case NetworkError::Kind::TimedOut:
      throw NetworkException(error.message());
    case NetworkError::Kind::TooLarge:
      throw AccountException(error.message());
    case NetworkError::Kind::NotAllowed:
    case NetworkError::Kind::BrokenOff:
    case NetworkError::Kind::Failed:
      break;
  }
  throw NetworkException(QStringLiteral("Bağlantı hatası: ") + error.message());
}

}  // namespace

// Every instance on the default path shares this one manager.
QNetworkAccessManager* AccountClientService::sharedHttpClient() {
  return NetworkClient::sharedAccessManager();
}

QString AccountClientService::normalizeBaseUrl(const QString& url) {
  QString result = url.trimmed();
  while (result.endsWith(QLatin1Char('/'))) result.chop(1);
  return result;
}

// Only `primary` becomes the base URL; the policy built from the same endpoints admits each of
// their origins.
AccountClientService::AccountClientService() : AccountClientService(ServiceEndpoints::current()) {}

AccountClientService::AccountClientService(const ServiceEndpoints& endpoints)
    : baseUrl_(normalizeBaseUrl(endpoints.primary)), network_(sharedHttpClient(), endpoints.policy()) {}

// Starts from the default endpoints. A non-null client replaces the manager, keeps the policy and
// turns the custom URL on. A blank baseUrl keeps the default URL and policy. Otherwise testing_ is
// set and the policy admits only the given URL's origin.
AccountClientService::AccountClientService(const QString& baseUrl, QNetworkAccessManager* client,
                                           bool allowCustomUrlForTesting)
    : AccountClientService() {
  if (client != nullptr) {
    network_ = NetworkClient(client, network_.policy());
    allowCustomUrlForTesting = true;
  }
  if (allowCustomUrlForTesting && !baseUrl.trimmed().isEmpty()) {
    baseUrl_ = normalizeBaseUrl(baseUrl);
    testing_ = true;
    network_.setPolicy(NetworkPolicy({QUrl(baseUrl_)}));
  }
}

// In testing mode the new base joins the copied policy; otherwise the policy is copied unchanged.
AccountClientService AccountClientService::withBaseUrl(const QString& baseUrl) const {
  AccountClientService other = *this;
  other.baseUrl_ = normalizeBaseUrl(baseUrl);
  if (testing_) other.network_.setPolicy(network_.policy().including(QUrl(other.baseUrl_)));
  return other;
}

// The parameters are taken by value so they live in the coroutine frame across the co_await. Only
// the headers that apply are added: the bearer token only when a session is given, and a body only
// when there is one.
QCoro::Task<HttpAnswer> AccountClientService::sendRequest(QByteArray method, QString path,
                                                          std::optional<nlohmann::ordered_json> body,
                                                          std::optional<QString> sessionToken) const {
  NetworkRequest request;
  request.method = std::move(method);
  request.url = QUrl(baseUrl_ + path);
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Accept", "application/json"}};
  if (sessionToken) request.headers.append({"Authorization", "Bearer " + sessionToken->toUtf8()});
  if (body) request.body = QByteArray::fromStdString(body->dump());
  request.timeLimit = timeLimit_;
  request.kind = AnswerKind::Json;

  NetworkAnswer answer;
  // Only NetworkError is translated here. A completed answer is handed back with its status
  // unchecked, for parseJsonResponse to judge.
  try {
    answer = co_await network_.send(std::move(request));
  } catch (const NetworkError& e) {
    throwAccountFailure(e);
  }
  co_return HttpAnswer{answer.status, std::move(answer.body), answer.header("retry-after")};
}

// Example: status 429 with {"hata":"kod_bloke"} throws CodeBlockedException, not a rate-limit
// error. Status 500 with an empty body throws AccountException carrying 500 and the default
// message.
nlohmann::json AccountClientService::parseJsonResponse(const HttpAnswer& answer, int expectedStatus) {
  // With no callback and exceptions turned off, a bad body yields a discarded value instead of
  // throwing. Any non-object is replaced by {} so the lookups below stay valid.
  auto object = nlohmann::json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(),
                                      nullptr, false);
  if (!object.is_object()) object = nlohmann::json::object();
  // Only the exact status passes: registration expects 201, so a 200 there is handled as a
  // refusal.
  if (answer.status == expectedStatus) return object;

  std::optional<std::string> code;
  if (const auto it = object.find("hata"); it != object.end() && it->is_string())
    code = it->get<std::string>();
  QString message;
  if (const auto it = object.find("mesaj"); it != object.end() && it->is_string()) {
    message = QString::fromStdString(it->get<std::string>());
  } else if (code) {
    message = QString::fromStdString(*code);
  } else {
    message = QStringLiteral("Sunucu işlemi reddetti (%1).").arg(answer.status);
  }
  // A known code is matched before the status, so the server's specific reason wins over the
  // generic status mapping.
  if (code) throwIfKnownCode(*code, message);
  switch (answer.status) {
    case 401:
      throw InvalidCredentialsException(message, 401);
    case 404:
      throw AccountNotFoundException(message, 404);
    case 409:
      throw EmailAlreadyInUseException(message, 409);
    case 429:
      throw RateLimitExceededException(message, 429, parseRetryAfter(answer.retryAfter));
    default:
      throw AccountException(message, answer.status);
  }
}

QCoro::Task<nlohmann::json> AccountClientService::call(QByteArray method, QString path,
                                                       std::optional<nlohmann::ordered_json> body,
                                                       std::optional<QString> sessionToken,
                                                       int expectedStatus) const {
  const HttpAnswer answer =
      co_await sendRequest(std::move(method), std::move(path), std::move(body), std::move(sessionToken));
  co_return parseJsonResponse(answer, expectedStatus);
}

// The recovery field is sent only when given. ordered_json keeps the fields in the order they are
// set. Success is status 201.
QCoro::Task<nlohmann::json> AccountClientService::registerAccount(
    QString eposta, QString girisGizlisi, QString kasaId, QString sariliAnahtar, QString kasaBelirtecOzeti,
    std::optional<QString> kurtarmaSarili) const {
  nlohmann::ordered_json body;
  body["eposta"] = utf8(normalizedEmail(eposta));
  body["giris_gizlisi"] = utf8(girisGizlisi);
  body["kasa_id"] = utf8(kasaId.trimmed());
  body["sarili_anahtar"] = utf8(sariliAnahtar);
  if (kurtarmaSarili) body["kurtarma_sarili"] = utf8(*kurtarmaSarili);
  body["kasa_belirtec_ozeti"] = utf8(kasaBelirtecOzeti.trimmed());
  body["cihaz_adi"] = utf8(kDeviceName);
  co_return co_await call("POST", QStringLiteral("/v1/hesap/kayit"), body, std::nullopt, 201);
}

QCoro::Task<nlohmann::json> AccountClientService::login(QString eposta, QString girisGizlisi) const {
  nlohmann::ordered_json body;
  body["eposta"] = utf8(normalizedEmail(eposta));
  body["giris_gizlisi"] = utf8(girisGizlisi);
  body["cihaz_adi"] = utf8(kDeviceName);
  co_return co_await call("POST", QStringLiteral("/v1/hesap/giris"), body, std::nullopt, 200);
}

QCoro::Task<nlohmann::json> AccountClientService::requestEmailVerification(QString sessionToken) const {
  co_return co_await call("POST", QStringLiteral("/v1/hesap/eposta-dogrulama-iste"), std::nullopt,
                          sessionToken, 200);
}

// The answer's content is discarded; only a refusal, raised as an exception, reaches the caller.
QCoro::Task<void> AccountClientService::verifyEmail(QString kod, QString sessionToken) const {
  nlohmann::ordered_json body;
  body["kod"] = utf8(kod.trimmed());
  co_await call("POST", QStringLiteral("/v1/hesap/eposta-dogrula"), body, sessionToken, 200);
}

QCoro::Task<nlohmann::json> AccountClientService::requestPasswordReset(QString eposta) const {
  nlohmann::ordered_json body;
  body["eposta"] = utf8(normalizedEmail(eposta));
  co_return co_await call("POST", QStringLiteral("/v1/hesap/sifre-sifirla-iste"), body, std::nullopt, 200);
}

// "kasa_id" may be absent or null, but a missing "sifirlama_belirteci" raises FormatError even
// after a successful status.
QCoro::Task<PasswordResetCodeAnswer> AccountClientService::verifyPasswordResetCode(QString eposta,
                                                                                   QString kod) const {
  nlohmann::ordered_json body;
  body["eposta"] = utf8(normalizedEmail(eposta));
  body["kod"] = utf8(kod.trimmed());
  const auto answer =
      co_await call("POST", QStringLiteral("/v1/hesap/sifre-sifirla-dogrula"), body, std::nullopt, 200);
  co_return PasswordResetCodeAnswer{optionalText(answer, "kasa_id"),
                                    requiredText(answer, "sifirlama_belirteci")};
}

// Three refusals mean there is no escrow to use and give nothing: the "emanet_yok" and
// "emanet_kapali" codes, and a 404 without a known code. Any other failure propagates.
QCoro::Task<std::optional<KeyEscrowAnswer>> AccountClientService::getKeyEscrowForReset(
    QString sifirlamaBelirteci) const {
  nlohmann::ordered_json body;
  body["sifirlama_belirteci"] = utf8(sifirlamaBelirteci.trimmed());
  nlohmann::json answer;
  try {
    answer =
        co_await call("POST", QStringLiteral("/v1/hesap/sifre-sifirla-anahtar"), body, std::nullopt, 200);
  } catch (const KeyEscrowNotFoundException&) {
    co_return std::nullopt;
  } catch (const KeyEscrowUnavailableException&) {
    co_return std::nullopt;
  } catch (const AccountNotFoundException&) {
    co_return std::nullopt;
  }
  co_return KeyEscrowAnswer{optionalText(answer, "anahtar"), optionalText(answer, "kasa_id")};
}

// Both fields are required; a successful answer without either raises FormatError.
QCoro::Task<RecoveryPackageAnswer> AccountClientService::prepareRecovery(QString eposta) const {
  nlohmann::ordered_json body;
  body["eposta"] = utf8(normalizedEmail(eposta));
  const auto answer =
      co_await call("POST", QStringLiteral("/v1/hesap/kurtarma-hazirla"), body, std::nullopt, 200);
  co_return RecoveryPackageAnswer{requiredText(answer, "kasa_id"), requiredText(answer, "kurtarma_sarili")};
}

// Each optional field is sent only when present; "eski_veriyi_sil" goes out as a JSON boolean, not
// text.
QCoro::Task<void> AccountClientService::applyPasswordReset(
    QString sifirlamaBelirteci, QString yeniGirisGizlisi, QString yeniSariliAnahtar, QString mod,
    std::optional<bool> eskiVeriyiSil, std::optional<QString> yeniKasaId,
    std::optional<QString> yeniKasaBelirtecOzeti) const {
  nlohmann::ordered_json body;
  body["sifirlama_belirteci"] = utf8(sifirlamaBelirteci.trimmed());
  body["yeni_giris_gizlisi"] = utf8(yeniGirisGizlisi);
  body["yeni_sarili_anahtar"] = utf8(yeniSariliAnahtar);
  body["mod"] = utf8(mod);
  if (eskiVeriyiSil) body["eski_veriyi_sil"] = *eskiVeriyiSil;
  if (yeniKasaId) body["yeni_kasa_id"] = utf8(yeniKasaId->trimmed());
  if (yeniKasaBelirtecOzeti) body["yeni_kasa_belirtec_ozeti"] = utf8(yeniKasaBelirtecOzeti->trimmed());
  co_await call("POST", QStringLiteral("/v1/hesap/sifre-sifirla-uygula"), body, std::nullopt, 200);
}

QCoro::Task<void> AccountClientService::changePassword(QString eskiGirisGizlisi, QString sessionToken,
                                                       QString yeniGirisGizlisi,
                                                       QString yeniSariliAnahtar) const {
  nlohmann::ordered_json body;
  body["eski_giris_gizlisi"] = utf8(eskiGirisGizlisi);
  body["yeni_giris_gizlisi"] = utf8(yeniGirisGizlisi);
  body["yeni_sarili_anahtar"] = utf8(yeniSariliAnahtar);
  co_await call("POST", QStringLiteral("/v1/hesap/sifre-degistir"), body, sessionToken, 200);
}

QCoro::Task<void> AccountClientService::setRecovery(QString kurtarmaSarili, QString kurtarmaGizlisi,
                                                    QString sessionToken) const {
  nlohmann::ordered_json body;
  body["kurtarma_sarili"] = utf8(kurtarmaSarili);
  body["kurtarma_gizlisi"] = utf8(kurtarmaGizlisi);
  co_await call("POST", QStringLiteral("/v1/hesap/kurtarma-ayarla"), body, sessionToken, 200);
}

// The escrowed value is trimmed before sending; the answer's content is not used.
QCoro::Task<void> AccountClientService::uploadKeyEscrow(QString anahtar, QString sessionToken) const {
  nlohmann::ordered_json body;
  body["anahtar"] = utf8(anahtar.trimmed());
  co_await call("POST", QStringLiteral("/v1/hesap/anahtar-emaneti"), body, sessionToken, 200);
}

// A DELETE with no body, authorised by the session token alone.
QCoro::Task<void> AccountClientService::deleteKeyEscrow(QString sessionToken) const {
  co_await call("DELETE", QStringLiteral("/v1/hesap/anahtar-emaneti"), std::nullopt, sessionToken, 200);
}

QCoro::Task<void> AccountClientService::logout(QString sessionToken) const {
  co_await call("POST", QStringLiteral("/v1/hesap/cikis"), std::nullopt, sessionToken, 200);
}

// A DELETE that still carries a body, the login secret, besides the session token.
QCoro::Task<void> AccountClientService::deleteAccount(QString girisGizlisi, QString sessionToken) const {
  nlohmann::ordered_json body;
  body["giris_gizlisi"] = utf8(girisGizlisi);
  co_await call("DELETE", QStringLiteral("/v1/hesap"), body, sessionToken, 200);
}

}  // namespace plivan
