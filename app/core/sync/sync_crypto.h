#pragma once

#include "core/account/crypto_primitives.h"

#include <QString>

namespace plivan {

// Everything that follows from one vault master key.
struct SyncCredentials {
  crypto::SecretBytes masterKey;  // 32 bytes
  QString masterKeyText;          // base64url; stored on the device and shown as the sync key
  QString vaultId;                // "kasa_" + 32 hex characters
  QString authToken;              // base64url without padding, 43 characters
  crypto::SecretBytes encryptionKey;
};

// Vault master key → vault ID, sync auth token and record encryption key.
class SyncCrypto {
 public:
  // A key given as text: trimmed, missing padding restored, decoded as base64url.
  static SyncCredentials deriveCredentials(const QString& masterKeyText);
  static SyncCredentials deriveCredentials(crypto::ByteView masterKey);
  static SyncCredentials generateCredentials();
  static QString hashAuthToken(const QString& token);
};

}  // namespace plivan
