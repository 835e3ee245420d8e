#pragma once

#include "base/network/network_client.h"
#include "base/network/service_endpoints.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace plivan {

struct PasswordResetCodeAnswer {
  std::optional<QString> kasaId;
  QString token;  // "sifirlama_belirteci"
};

struct KeyEscrowAnswer {
  std::optional<QString> anahtar;  // standard base64 of the vault master key
  std::optional<QString> kasaId;
};

struct RecoveryPackageAnswer {
  QString kasaId;
  QString kurtarmaSarili;
};

// What came back over the wire, before it is judged.
struct HttpAnswer {
  int status = 0;
  QByteArray body;
  QByteArray retryAfter;  // raw "retry-after" header, empty when absent
};

// Thin HTTP client of the account service: one operation per endpoint, each answering with the
// decoded JSON object or raising one exception of the account family. Requests go through the
// shared network client, which reaches only the service endpoints and never follows a redirect.
class AccountClientService {
 public:
  static constexpr std::chrono::milliseconds kTimeLimit{10000};

  // The primary service endpoint over the process-wide HTTP client.
  AccountClientService();
  // The primary endpoint of `endpoints` (a workshop's own server when one is set), reached under
  // their allow-list.
  explicit AccountClientService(const ServiceEndpoints& endpoints);
  // A custom base URL is honoured only for tests: with allowCustomUrlForTesting (implied when a
  // client is passed); otherwise the primary service endpoint is used. Only a test's custom base
  // URL widens the endpoint allow-list, to that address alone.
  AccountClientService(const QString& baseUrl, QNetworkAccessManager* client = nullptr,
                       bool allowCustomUrlForTesting = false);

  static QString normalizeBaseUrl(const QString& url);
  // The one connection-pooling client all services share unless a test passes its own.
  static QNetworkAccessManager* sharedHttpClient();

  const QString& baseUrl() const { return baseUrl_; }
  QNetworkAccessManager* httpClient() const { return network_.accessManager(); }
  // A service for another base URL that shares this one's HTTP client and allow-list (a test's
  // service also allows the new address).
  AccountClientService withBaseUrl(const QString& baseUrl) const;
  void setTimeLimitForTesting(std::chrono::milliseconds limit) { timeLimit_ = limit; }

  QCoro::Task<nlohmann::json> registerAccount(QString eposta, QString girisGizlisi, QString kasaId,
                                              QString sariliAnahtar, QString kasaBelirtecOzeti,
                                              std::optional<QString> kurtarmaSarili = std::nullopt) const;
  QCoro::Task<nlohmann::json> login(QString eposta, QString girisGizlisi) const;
  QCoro::Task<nlohmann::json> requestEmailVerification(QString sessionToken) const;
  QCoro::Task<void> verifyEmail(QString kod, QString sessionToken) const;
  QCoro::Task<nlohmann::json> requestPasswordReset(QString eposta) const;
  QCoro::Task<PasswordResetCodeAnswer> verifyPasswordResetCode(QString eposta, QString kod) const;
  QCoro::Task<std::optional<KeyEscrowAnswer>> getKeyEscrowForReset(QString sifirlamaBelirteci) const;
  QCoro::Task<RecoveryPackageAnswer> prepareRecovery(QString eposta) const;
  QCoro::Task<void> applyPasswordReset(QString sifirlamaBelirteci, QString yeniGirisGizlisi,
                                       QString yeniSariliAnahtar, QString mod,
                                       std::optional<bool> eskiVeriyiSil = std::nullopt,
                                       std::optional<QString> yeniKasaId = std::nullopt,
                                       std::optional<QString> yeniKasaBelirtecOzeti = std::nullopt) const;
  QCoro::Task<void> changePassword(QString eskiGirisGizlisi, QString sessionToken, QString yeniGirisGizlisi,
                                   QString yeniSariliAnahtar) const;
  QCoro::Task<void> setRecovery(QString kurtarmaSarili, QString kurtarmaGizlisi, QString sessionToken) const;
  QCoro::Task<void> uploadKeyEscrow(QString anahtar, QString sessionToken) const;
  QCoro::Task<void> deleteKeyEscrow(QString sessionToken) const;
  QCoro::Task<void> logout(QString sessionToken) const;
  QCoro::Task<void> deleteAccount(QString girisGizlisi, QString sessionToken) const;

  // Transport step: network failures become NetworkException (an oversized answer an
  // AccountException with the cap in its message); any whole HTTP answer is returned.
  QCoro::Task<HttpAnswer> sendRequest(QByteArray method, QString path,
                                      std::optional<nlohmann::ordered_json> body,
                                      std::optional<QString> sessionToken) const;
  // Answer step: the object on the expected status, otherwise the matching account exception.
  static nlohmann::json parseJsonResponse(const HttpAnswer& answer, int expectedStatus);

 private:
  QCoro::Task<nlohmann::json> call(QByteArray method, QString path,
                                   std::optional<nlohmann::ordered_json> body,
                                   std::optional<QString> sessionToken, int expectedStatus) const;

  QString baseUrl_;
  NetworkClient network_;
  bool testing_ = false;
  std::chrono::milliseconds timeLimit_ = kTimeLimit;
};

}  // namespace plivan
