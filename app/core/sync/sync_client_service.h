#pragma once

#include "base/network/network_client.h"
#include "core/platform/secure_key_storage.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_result.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>

namespace plivan {

class Clock;
class SqliteDatabase;

// Connects this device to one vault of the sync service and runs whole syncs against it: open
// the vault, push local changes, pull and merge remote pages, then remember where it stopped.
class SyncClientService {
 public:
  static inline const QString kMasterKeyName = QStringLiteral("plivan_sync_master_key");
  static constexpr std::chrono::milliseconds kVaultTimeLimit{25000};
  static constexpr std::chrono::milliseconds kTransferTimeLimit{15000};
  static constexpr int kPageSize = 100;

  // A blank address means the primary service endpoint; any other must pass isAllowedServerUrl
  // (ArgumentError otherwise). `clock` gives each run its time.
  SyncClientService(SqliteDatabase& database, const Clock& clock, QString deviceId,
                    SecureKeyStorage keyStore = {}, const QString& serverAddress = {});
  // The same with the address checked against `policy` instead of the build's endpoints, and the
  // requests kept to it. The program passes NetworkPolicy::serviceEndpoints(); tests add their
  // loopback service. A blank address means the primary service endpoint.
  SyncClientService(SqliteDatabase& database, const Clock& clock, QString deviceId, SecureKeyStorage keyStore,
                    const QString& serverAddress, NetworkPolicy policy,
                    QNetworkAccessManager* client = nullptr);
  // Tests only: any base URL (plain http on loopback) over the given HTTP client; the network
  // client then allows that address alone.
  static SyncClientService forTesting(SqliteDatabase& database, const Clock& clock, QString deviceId,
                                      const QString& baseUrl, QNetworkAccessManager* client);

  // https, port absent or 443, and the host of the primary or the fallback service endpoint; or
  // exactly the origin of the workshop's own server when one is set (ServiceEndpoints).
  static bool isAllowedServerUrl(const QString& address);

  const QString& baseUrl() const { return baseUrl_; }
  void setTimeLimitsForTesting(std::chrono::milliseconds vault, std::chrono::milliseconds transfer);

  QCoro::Task<bool> isSyncConfigured();
  // Stores the key and starts the vault from scratch on this device; ArgumentError for a bad key.
  QCoro::Task<SyncCredentials> connectWithKey(QString keyText);
  QCoro::Task<SyncCredentials> createNewVault();
  QCoro::Task<void> disconnect();
  // True when the service no longer holds the vault (200 or 404); this device is then disconnected.
  QCoro::Task<bool> deleteVaultOnServer();
  // Never throws: every failure becomes an error or offline result.
  QCoro::Task<SyncResult> sync();
  // The same run with a key kept outside the key store (plivan-cli --key-file).
  QCoro::Task<SyncResult> syncWithKey(QString keyText);

 private:
  struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
  };
  using Headers = HeaderList;

  struct TestingTag {};
  SyncClientService(TestingTag, SqliteDatabase& database, const Clock& clock, QString deviceId,
                    QString baseUrl, QNetworkAccessManager* client);

  QCoro::Task<Answer> send(QByteArray method, QString pathAndQuery, Headers headers, QByteArray body,
                           std::chrono::milliseconds limit, AnswerKind kind = AnswerKind::Json) const;
  QCoro::Task<SyncResult> run(SyncCredentials credentials);
  QCoro::Task<SyncCredentials> remember(SyncCredentials credentials);
  static Headers vaultHeaders(const SyncCredentials& credentials, bool withContentType);

  SqliteDatabase& database_;
  const Clock& clock_;
  QString deviceId_;
  SecureKeyStorage keyStore_;
  QString baseUrl_;
  NetworkClient network_;
  std::chrono::milliseconds vaultLimit_ = kVaultTimeLimit;
  std::chrono::milliseconds transferLimit_ = kTransferTimeLimit;
};

}  // namespace plivan
