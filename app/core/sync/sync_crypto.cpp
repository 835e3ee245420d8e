/*
 * Derives a vault's ID, auth token and record key from one 32-byte master key with HKDF-SHA256,
 * using one fixed salt and a separate label for each value. It also seals and opens sync records
 * with AES-256-GCM. A key given as text is trimmed, padded and decoded from base64url. A key given
 * as bytes gets its text form by encoding. Both routes end in derive, which keeps the key and its
 * text beside the derived values. A sealed record is the base64 of nonce, tag and ciphertext.
 * Opening it checks, in order, the length, the tag against the associated data, and UTF-8
 * validity.
 */
#include "core/sync/sync_crypto.h"

#include "base/errors.h"

#include <QStringDecoder>

namespace plivan {

namespace {

// Every derivation depends on this salt and these labels, so changing any of them gives every
// existing master key a different vault ID, token or record key.
constexpr std::string_view kSyncSalt = "depo_esit_tuzu_rx47";
constexpr std::string_view kVaultIdLabel = "plivan_vault_id";
constexpr std::string_view kAuthTokenLabel = "plivan_auth_token";
constexpr std::string_view kRecordKeyLabel = "plivan_record_enc_key";

// The 12-byte nonce and 16-byte tag form a fixed 28-byte prefix on every packed record, and
// decryption slices at exactly these offsets.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

[[noreturn]] void wrongKeySize() {
  throw ArgumentError(QStringLiteral("Ana anahtar tam 32 bayt (256-bit) olmalıdır."));
}

// Takes ownership of the key. The vault ID keeps only the first 16 derived bytes, as 32 hex
// characters after "kasa_". The token and the record key use their whole outputs, each under its
// own label.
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

[[noreturn]] void unreadableSealed() {
  throw FormatError(QStringLiteral("Şifreli veri formatı çok kısa veya geçersiz."));
}

}  // namespace

SyncCredentials SyncCrypto::deriveCredentials(const QString& masterKeyText) {
  // The trimmed text, without added padding, is what gets stored as masterKeyText. For example, a
  // 43-character key gets one '=' to reach 44 before decoding. Text that does not decode raises
  // the same ArgumentError as a wrong length, and the length itself is checked in derive.
  const QString trimmed = masterKeyText.trimmed();
  QString padded = trimmed;
  while (padded.size() % 4 != 0) padded.append(QLatin1Char('='));
  auto decoded = crypto::fromBase64Url(padded);
  if (!decoded) wrongKeySize();
  auto key = crypto::SecretBytes::fromQByteArray(*decoded);
  // The decoded QByteArray is wiped once its bytes are copied into SecretBytes.
  crypto::wipe(*decoded);
  return derive(std::move(key), trimmed);
}

SyncCredentials SyncCrypto::deriveCredentials(crypto::ByteView masterKey) {
  // The byte form is checked here, before it is encoded to text.
  if (masterKey.size() != 32) wrongKeySize();
  return derive(crypto::SecretBytes(masterKey), crypto::toBase64UrlNoPadding(masterKey));
}

SyncCredentials SyncCrypto::generateCredentials() {
  return deriveCredentials(crypto::randomBytes(32));
}

// Hex of the SHA-256 of the token's UTF-8 bytes.
QString SyncCrypto::hashAuthToken(const QString& token) {
  return crypto::toHex(crypto::sha256(crypto::bytesOf(token.toUtf8())));
}

QString SyncCrypto::encryptData(const QString& plaintext, crypto::ByteView encryptionKey,
                                const QByteArray& associatedData) {
  const QByteArray utf8 = plaintext.toUtf8();
  return encryptUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), encryptionKey,
                     associatedData);
}

QString SyncCrypto::encryptUtf8(std::string_view plaintext, crypto::ByteView encryptionKey,
                                const QByteArray& associatedData) {
  if (encryptionKey.size() != 32) wrongKeySize();
  // A fresh random nonce on every call, so sealing the same plaintext twice gives different
  // output.
  const crypto::SecretBytes nonce = crypto::randomBytes(kNonceSize);
  // The associated data is authenticated but not encrypted, so opening must pass the same bytes or
  // the tag check fails.
  const auto sealed = crypto::aes256GcmEncrypt(encryptionKey, nonce, crypto::bytesOf(associatedData),
                                               crypto::bytesOf(plaintext));
  QByteArray packed;
  packed.reserve(static_cast<qsizetype>(kNonceSize + kTagSize) + sealed.ciphertext.size());
  packed.append(reinterpret_cast<const char*>(nonce.data()), static_cast<qsizetype>(nonce.size()));
  packed.append(sealed.tag);
  packed.append(sealed.ciphertext);
  // Base64 output is pure ASCII, so reading it as Latin-1 loses nothing.
  return QString::fromLatin1(packed.toBase64());
}

QString SyncCrypto::decryptData(const QString& sealed, crypto::ByteView encryptionKey,
                                const QByteArray& associatedData) {
  const std::string plaintext = decryptUtf8(sealed, encryptionKey, associatedData);
  return QString::fromUtf8(plaintext.data(), static_cast<qsizetype>(plaintext.size()));
}

std::string SyncCrypto::decryptUtf8(const QString& sealed, crypto::ByteView encryptionKey,
                                    const QByteArray& associatedData) {
  if (encryptionKey.size() != 32) wrongKeySize();
  const auto decoded = crypto::fromBase64(sealed);
  // Text that is not base64, or that decodes to fewer than 28 bytes, raises FormatError. Exactly
  // 28 bytes gives an empty ciphertext, which is allowed through.
  if (!decoded || static_cast<std::size_t>(decoded->size()) < kNonceSize + kTagSize) unreadableSealed();
  const crypto::ByteView bytes = crypto::bytesOf(*decoded);
  // Bytes 0–11 are the nonce, 12–27 the tag, and the rest the ciphertext.
  const auto plain =
      crypto::aes256GcmDecrypt(encryptionKey, bytes.first(kNonceSize), crypto::bytesOf(associatedData),
                               bytes.subspan(kNonceSize + kTagSize), bytes.subspan(kNonceSize, kTagSize));
  if (!plain) throw FormatError(QStringLiteral("Şifreli veri doğrulanamadı."));
  std::string text(reinterpret_cast<const char*>(plain->data()), plain->size());
  // The decode only checks validity and its result is discarded. The decoder is Stateless, so a
  // sequence cut off at the end is not held back for a later call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  [[maybe_unused]] const QString checked =
      utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (utf8.hasError()) throw FormatError(QStringLiteral("Çözülen veri geçerli UTF-8 değil."));
  return text;
}

}  // namespace plivan
