#pragma once

#include "base/crypto/crypto_primitives.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <utility>

namespace plivan {

// What one password derivation yields: the login secret sent in place of the password, and the
// wrapping key that never leaves the device.
struct DerivedSecrets {
  QString girisGizlisi;  // 64 lower-case hex characters
  crypto::SecretBytes sarmaAnahtari;
};

struct RecoveryPhrase {
  QStringList words;  // 24 lower-case words
  crypto::SecretBytes entropy;
  QString phrase;
};

struct RecoveryKeys {
  QString kurtarmaGizlisi;  // 64 hex characters
  crypto::SecretBytes sarmaAnahtari;
};

enum class PasswordStrength { weak, medium, strong };

struct Argon2Params {
  std::uint32_t memoryKiB = 65536;
  std::uint32_t iterations = 3;
  std::uint32_t parallelism = 1;
};

// Password → login secret and wrapping key, key wrapping, and the recovery phrase.
class AccountCrypto {
 public:
  static constexpr Argon2Params defaultParams{};

  static std::array<std::uint8_t, 16> deriveDeterministicSalt(const QString& email);
  // Runs Argon2id on a worker thread; the password is used exactly as typed.
  static QCoro::Task<DerivedSecrets> deriveSecrets(QString email, QString password);
  // The same derivation on the calling thread (the worker's body).
  static DerivedSecrets deriveSecretsBlocking(const QString& email, const QByteArray& passwordUtf8);
  // Raw Argon2id (version 0x13), 32 bytes out.
  static crypto::SecretBytes argon2id(crypto::ByteView password, crypto::ByteView salt,
                                      const Argon2Params& params = defaultParams);

  static QString wrapMasterKey(const QString& email, crypto::ByteView masterKey, const QString& vaultId,
                               crypto::ByteView wrappingKey);
  static crypto::SecretBytes unwrapMasterKey(const QString& email, const QString& vaultId,
                                             const QString& packageText, crypto::ByteView wrappingKey);

  static RecoveryPhrase generateRecoveryPhrase();
  static RecoveryPhrase recoveryPhraseFromEntropy(crypto::ByteView entropy);
  static RecoveryPhrase parseAndValidateRecoveryPhrase(const QString& text);
  static RecoveryKeys deriveRecoveryKeys(const RecoveryPhrase& phrase);

  static PasswordStrength checkStrength(const QString& password);

  static QString normalizeEmail(const QString& email) { return email.trimmed().toLower(); }
};

}  // namespace plivan
