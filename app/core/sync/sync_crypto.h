#pragma once

#include "base/crypto/crypto_primitives.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace plivan {

// Everything that follows from one vault master key.
struct SyncCredentials {
  crypto::SecretBytes masterKey;  // 32 bytes
  QString masterKeyText;          // base64url; stored on the device and shown as the sync key
  QString vaultId;                // "kasa_" + 32 hex characters
  QString authToken;              // base64url without padding, 43 characters
  crypto::SecretBytes encryptionKey;
};

// Vault master key → vault ID, sync auth token and record encryption key; and the sealing of one
// sync record under the record key: base64(nonce ‖ tag ‖ ciphertext), AES-256-GCM.
class SyncCrypto {
 public:
  // A key given as text: trimmed, missing padding restored, decoded as base64url.
  static SyncCredentials deriveCredentials(const QString& masterKeyText);
  static SyncCredentials deriveCredentials(crypto::ByteView masterKey);
  static SyncCredentials generateCredentials();
  static QString hashAuthToken(const QString& token);

  static QString encryptData(const QString& plaintext, crypto::ByteView encryptionKey,
                             const QByteArray& associatedData);
  // FormatError when the data is short, not base64, does not authenticate or is not UTF-8.
  static QString decryptData(const QString& sealed, crypto::ByteView encryptionKey,
                             const QByteArray& associatedData);

  // The same on UTF-8 bytes, for the engine's bulk paths.
  static QString encryptUtf8(std::string_view plaintext, crypto::ByteView encryptionKey,
                             const QByteArray& associatedData);
  static std::string decryptUtf8(const QString& sealed, crypto::ByteView encryptionKey,
                                 const QByteArray& associatedData);
};

}  // namespace plivan
