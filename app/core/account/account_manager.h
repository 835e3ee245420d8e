#pragma once

#include "base/time/clock.h"
#include "core/account/account_client_service.h"
#include "core/account/account_crypto.h"
#include "core/account/auth_session.h"
#include "core/account/reset_password_source.h"
#include "core/platform/secure_key_storage.h"
#include "core/sync/sync_crypto.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace plivan {

// Owns the signed-in state of the device's one account and carries out every account operation:
// derives the secrets, calls the service, keeps the vault master key in step and stores the
// session. Nothing secret goes anywhere but the secure key store.
class AccountManager {
 public:
  static inline const QString kSessionKey = QStringLiteral("plivan_account_session_v1");
  static inline const QString kMasterKeyKey = QStringLiteral("plivan_sync_master_key");
  static constexpr qint64 kResetLifetimeMs = 15 * 60 * 1000;

  // `clock` dates sessions and the reset window.
  explicit AccountManager(const Clock& clock);
  // Over the primary endpoint of `endpoints`; with a workshop's own server that one is also the
  // server assumed for stored sessions that name none (there is no fallback).
  AccountManager(const Clock& clock, const ServiceEndpoints& endpoints);
  // For tests: the service behind `defaultClient` plays the primary endpoint and
  // `fallbackEndpoint` the one assumed for stored sessions that name none.
  AccountManager(const Clock& clock, AccountClientService defaultClient, QString fallbackEndpoint);

  const std::optional<AuthSession>& currentSession() const { return session_; }
  // Whether the account lives on the workshop's own server rather than the program's.
  bool usesOwnServer() const { return ownServer_; }

  QCoro::Task<std::optional<AuthSession>> restoreSession();
  QCoro::Task<AuthSession> registerAccount(QString email, QString password);
  QCoro::Task<AuthSession> login(QString email, QString password);
  QCoro::Task<QString> epostaDogrulamaIste();
  QCoro::Task<void> epostaDogrula(QString code);
  QCoro::Task<void> logout();
  QCoro::Task<void> changePassword(QString newPassword, QString oldPassword);
  QCoro::Task<void> deleteAccount(QString password);
  QCoro::Task<RecoveryPhrase> kurtarmaAnahtariOlustur();
  QCoro::Task<void> anahtarEmanetiYukle(std::optional<crypto::SecretBytes> keyBytes = std::nullopt);
  QCoro::Task<void> anahtarEmanetiSil();
  QCoro::Task<bool> isRecoveryEscrowPromptShown(QString hesapId);
  QCoro::Task<void> setRecoveryEscrowPromptShown(QString hesapId);
  QCoro::Task<bool> cihazdaAnahtarVarMi();

  QCoro::Task<QString> sifreSifirlamaBaslat(QString email);
  QCoro::Task<QString> kodDogrula(QString email, QString code);
  QCoro::Task<std::optional<crypto::SecretBytes>> sifreSifirlaAnahtarAl();
  bool isResetTokenExpired() const;
  QCoro::Task<void> sifreSifirlamaTamamla(ResetPasswordSource source, QString newPassword);

 private:
  struct ResetState {
    std::optional<QString> token;
    std::optional<QString> email;
    std::optional<qint64> verifiedAt;
    std::optional<QString> vaultId;
    std::optional<crypto::SecretBytes> serverKey;
  };

  const AuthSession& requireSession() const;
  AccountClientService effectiveClient() const;
  QCoro::Task<std::optional<QString>> readMasterKey();
  QCoro::Task<void> storeKey(const SyncCredentials& credentials);
  QCoro::Task<void> saveSession(AuthSession session);
  QCoro::Task<SyncCredentials> resetCredentials(const ResetPasswordSource& source, const QString& email);
  qint64 now() const { return clock_.epochMilliseconds(); }

  AccountClientService defaultClient_;
  QString fallbackEndpoint_;
  bool ownServer_ = false;
  SecureKeyStorage keyStore_;
  std::optional<AuthSession> session_;
  ResetState reset_;
  const Clock& clock_;
};

}  // namespace plivan
