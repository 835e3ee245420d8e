#include "core/sync/sync_crypto.h"

#include "core/errors.h"

namespace plivan {

namespace {

constexpr std::string_view kSyncSalt = "depo_esit_tuzu_rx47";
constexpr std::string_view kVaultIdLabel = "plivan_vault_id";
constexpr std::string_view kAuthTokenLabel = "plivan_auth_token";
constexpr std::string_view kRecordKeyLabel = "plivan_record_enc_key";

[[noreturn]] void wrongKeySize() {
  throw ArgumentError(QStringLiteral("Ana anahtar tam 32 bayt (256-bit) olmalıdır."));
}

SyncCredentials derive(crypto::SecretBytes key, QString text) {
  if (key.size() != 32) wrongKeySize();
  const auto salt = crypto::bytesOf(kSyncSalt);
  SyncCredentials credentials;
  credentials.vaultId =
      QStringLiteral("kasa_") + crypto::toHex(crypto::hkdfSha256(key, salt, kVaultIdLabel).first(16));
  credentials.authToken = crypto::toBase64UrlNoPadding(crypto::hkdfSha256(key, salt, kAuthTokenLabel));
  credentials.encryptionKey = crypto::hkdfSha256(key, salt, kRecordKeyLabel);
  credentials.masterKey = std::move(key);
  credentials.masterKeyText = std::move(text);
  return credentials;
}

}  // namespace

SyncCredentials SyncCrypto::deriveCredentials(const QString& masterKeyText) {
  const QString trimmed = masterKeyText.trimmed();
  QString padded = trimmed;
  while (padded.size() % 4 != 0) padded.append(QLatin1Char('='));
  auto decoded = crypto::fromBase64Url(padded);
  if (!decoded) wrongKeySize();
  auto key = crypto::SecretBytes::fromQByteArray(*decoded);
  crypto::wipe(*decoded);
  return derive(std::move(key), trimmed);
}

SyncCredentials SyncCrypto::deriveCredentials(crypto::ByteView masterKey) {
  if (masterKey.size() != 32) wrongKeySize();
  return derive(crypto::SecretBytes(masterKey), crypto::toBase64UrlNoPadding(masterKey));
}

SyncCredentials SyncCrypto::generateCredentials() {
  return deriveCredentials(crypto::randomBytes(32));
}

QString SyncCrypto::hashAuthToken(const QString& token) {
  return crypto::toHex(crypto::sha256(crypto::bytesOf(token.toUtf8())));
}

}  // namespace plivan
