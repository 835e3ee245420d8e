/*
 * Turns an e-mail and password into a login secret and a wrapping key, seals the vault master key
 * under such a key, and converts 32 bytes of entropy to and from a 24-word recovery phrase. The
 * e-mail fixes the Argon2id salt, so any device given the same e-mail and password derives the
 * same secrets with nothing stored beforehand. HKDF labels split the Argon2id output into the
 * login secret sent to the service and the wrapping key kept locally, and recovery entropy is
 * split the same way. Wrapped keys are small JSON packages bound to the e-mail and vault id
 * through AES-GCM associated data.
 */
#include "core/account/account_crypto.h"

#include "base/crypto/argon2id.h"
#include "core/account/account_exception.h"
#include "core/account/bip39_word_list.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <nlohmann/json.hpp>

namespace plivan {

Q_LOGGING_CATEGORY(lcAccountCrypto, "plivan.account.crypto")

namespace {

// These labels fix every vault and wrapped key ever made; they must never change.
constexpr std::string_view kAccountSalt = "zorlu_hesap_tuz_sabit9";
constexpr std::string_view kArgon2SaltLabel = "plivan_argon2_salt_v1";
constexpr std::string_view kLoginSecretLabel = "plivan_account_login_v1";
constexpr std::string_view kWrappingKeyLabel = "plivan_vault_wrap_key_v1";
constexpr std::string_view kRecoveryWrapLabel = "plivan_recovery_wrap_v1";
constexpr std::string_view kRecoveryProofLabel = "plivan_recovery_proof_v1";
constexpr std::string_view kWrapBindingPrefix = "plivan_vault_key_wrapping_v1:";

const QString kUnwrapFailed = QStringLiteral("Kasa anahtarı çözülemedi. Şifre hatalı olabilir.");
const QString kKeySizeMessage = QStringLiteral("Ana anahtar tam 32 bayt (256-bit) olmalıdır.");

// Wrap and unwrap must build exactly these bytes (prefix, e-mail, ':' and vault id), so a package
// opened under another e-mail or vault id fails the GCM tag check just like a wrong key.
QByteArray associatedData(const QString& email, const QString& vaultId) {
  return QByteArray(kWrapBindingPrefix.data(), static_cast<int>(kWrapBindingPrefix.size())) + email.toUtf8() +
         ':' + vaultId.toUtf8();
}

// A missing key, a non-string value and a failed base64 decode all give nullopt, and
// unwrapMasterKey treats them alike.
std::optional<QByteArray> base64Field(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return crypto::fromBase64(QString::fromStdString(it->get<std::string>()));
}

}  // namespace

std::array<std::uint8_t, 16> AccountCrypto::deriveDeterministicSalt(const QString& email) {
  const QByteArray normalized = normalizeEmail(email).toUtf8();
  const auto full =
      crypto::hkdfSha256(crypto::bytesOf(normalized), crypto::bytesOf(kAccountSalt), kArgon2SaltLabel);
  std::array<std::uint8_t, 16> salt{};
  std::copy_n(full.data(), salt.size(), salt.begin());
  return salt;
}

// Parallelism other than 1, a salt not of kArgon2idSaltBytes, or a missing library raises
// StateError before any hashing; an empty result from the library means its memory could not be
// reserved.
crypto::SecretBytes AccountCrypto::argon2id(crypto::ByteView password, crypto::ByteView salt,
                                            const Argon2Params& params) {
  // libsodium computes one lane only.
  if (params.parallelism != 1 || salt.size() != crypto::kArgon2idSaltBytes || !crypto::argon2idAvailable()) {
    throw StateError(QStringLiteral("Argon2id kullanılamıyor."));
  }
  auto out = crypto::argon2id(password, salt, params.iterations, params.memoryKiB);
  if (!out) throw StateError(QStringLiteral("Argon2id için bellek ayrılamadı."));
  return std::move(*out);
}

// Both outputs come from one Argon2id key and the same salt, separated only by their HKDF labels,
// so the login secret handed to the service does not reveal the wrapping key. The logged
// parameters are defaultParams, the ones argon2id uses when called without params.
DerivedSecrets AccountCrypto::deriveSecretsBlocking(const QString& email, const QByteArray& passwordUtf8) {
  const auto salt = deriveDeterministicSalt(email);
  QElapsedTimer timer;
  timer.start();
  const auto passwordKey = argon2id(crypto::bytesOf(passwordUtf8), salt);
  const auto p = defaultParams;
  qCDebug(lcAccountCrypto).noquote().nospace()
      << "[Argon2id] Anahtar türetimi tamamlandı: " << timer.elapsed() << " ms (bellek: " << p.memoryKiB
      << " KB, iterasyon: " << p.iterations << ", paralellik: " << p.parallelism << ")";
  DerivedSecrets secrets;
  secrets.girisGizlisi = crypto::toHex(crypto::hkdfSha256(passwordKey, salt, kLoginSecretLabel));
  secrets.sarmaAnahtari = crypto::hkdfSha256(passwordKey, salt, kWrappingKeyLabel);
  return secrets;
}

// The job runs on the global thread pool. The caller's UTF-8 buffer is wiped as soon as the job is
// started, and the worker's captured buffer is wiped by the scope guard whether derivation returns
// or throws.
QCoro::Task<DerivedSecrets> AccountCrypto::deriveSecrets(QString email, QString password) {
  QByteArray utf8 = password.toUtf8();
  auto future = QtConcurrent::run([email, utf8]() mutable {
    // The HKDF steps leave per-thread library state behind on this detached pool thread.
    const auto release = qScopeGuard([&utf8] {
      crypto::wipe(utf8);
      crypto::releaseThreadState();
    });
    return deriveSecretsBlocking(email, utf8);
  });
  crypto::wipe(utf8);
  co_return co_await future;
}

// Each wrap draws a fresh 12-byte nonce, so wrapping the same key twice gives different packages;
// ordered_json keeps the keys in the order v, iv, ct, mac.
QString AccountCrypto::wrapMasterKey(const QString& email, crypto::ByteView masterKey, const QString& vaultId,
                                     crypto::ByteView wrappingKey) {
  if (masterKey.size() != 32) throw ArgumentError(kKeySizeMessage);
  if (wrappingKey.size() != 32) throw KeyWrappingException(QStringLiteral("Sarma anahtarı geçersiz."));
  const auto nonce = crypto::randomBytes(12);
  const auto sealed = crypto::aes256GcmEncrypt(wrappingKey, nonce,
                                               crypto::bytesOf(associatedData(email, vaultId)), masterKey);
  nlohmann::ordered_json package;
  package["v"] = 1;
  package["iv"] = crypto::toBase64(nonce).toStdString();
  package["ct"] = crypto::toBase64(crypto::bytesOf(sealed.ciphertext)).toStdString();
  package["mac"] = crypto::toBase64(crypto::bytesOf(sealed.tag)).toStdString();
  return QString::fromStdString(package.dump());
}

crypto::SecretBytes AccountCrypto::unwrapMasterKey(const QString& email, const QString& vaultId,
                                                   const QString& packageText, crypto::ByteView wrappingKey) {
  // Parsing with exceptions off yields a discarded value on bad text, which fails is_object and
  // ends in the same KeyWrappingException as a wrong key.
  const auto package = nlohmann::json::parse(packageText.toStdString(), nullptr, false);
  if (!package.is_object() || wrappingKey.size() != 32) throw KeyWrappingException(kUnwrapFailed);
  const auto iv = base64Field(package, "iv");
  const auto ct = base64Field(package, "ct");
  const auto mac = base64Field(package, "mac");
  // An empty iv is rejected here. A failed tag check from a wrong key, e-mail or vault id comes
  // back as an empty result below and raises the same message.
  if (!iv || !ct || !mac || iv->isEmpty()) throw KeyWrappingException(kUnwrapFailed);
  auto plain = crypto::aes256GcmDecrypt(wrappingKey, crypto::bytesOf(*iv),
                                        crypto::bytesOf(associatedData(email, vaultId)), crypto::bytesOf(*ct),
                                        crypto::bytesOf(*mac));
  if (!plain) throw KeyWrappingException(kUnwrapFailed);
  if (plain->size() != 32) throw KeyWrappingException(QStringLiteral("Çözülen anahtar boyutu hatalı."));
  return std::move(*plain);
}

// 32 entropy bytes plus one checksum byte (the first SHA-256 byte of the entropy) make 264 bits,
// read as 24 groups of 11 bits, most significant first, each an index 0–2047 into the BIP39 list.
// Group 0 takes all of byte 0 and the top three bits of byte 1.
RecoveryPhrase AccountCrypto::recoveryPhraseFromEntropy(crypto::ByteView entropy) {
  if (entropy.size() != 32) throw ArgumentError(QStringLiteral("Kurtarma entropisi 32 bayt olmalıdır."));
  crypto::SecretBytes bits(33);
  std::copy(entropy.begin(), entropy.end(), bits.data());
  bits.data()[32] = crypto::sha256(entropy)[0];
  RecoveryPhrase phrase;
  const auto& list = Bip39WordList::words();
  for (int group = 0; group < 24; ++group) {
    int index = 0;
    for (int bit = group * 11; bit < group * 11 + 11; ++bit) {
      // bit / 8 picks the byte and 7 - bit % 8 the shift from the top: bit 11 is byte 1, shift 4.
      index = (index << 1) | ((bits.data()[bit / 8] >> (7 - bit % 8)) & 1);
    }
    phrase.words.append(list.at(index));
  }
  phrase.entropy = crypto::SecretBytes(entropy);
  phrase.phrase = phrase.words.join(QLatin1Char(' '));
  return phrase;
}

RecoveryPhrase AccountCrypto::generateRecoveryPhrase() {
  return recoveryPhraseFromEntropy(crypto::randomBytes(32));
}

// Words are lower-cased and split on any run of whitespace, so case and spacing do not matter.
// Each word's index is written back into the same 264-bit layout, and the last byte must equal the
// first SHA-256 byte of the first 32. A word that is in the list but wrong or moved fails the
// check unless that byte happens to match. The result is rebuilt from the entropy, so its phrase
// comes back single-spaced.
RecoveryPhrase AccountCrypto::parseAndValidateRecoveryPhrase(const QString& text) {
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  const QStringList words = text.trimmed().toLower().split(whitespace, Qt::SkipEmptyParts);
  if (words.size() != 24) {
    throw InvalidRecoveryPhraseException(QStringLiteral("Kurtarma anahtarı tam 24 kelimeden oluşmalıdır."));
  }
  crypto::SecretBytes bits(33);
  for (int group = 0; group < 24; ++group) {
    const auto index = Bip39WordList::indexOf(words[group]);
    if (!index) {
      throw InvalidRecoveryPhraseException(
          QStringLiteral("Geçersiz kelime: \"%1\" (sözlükte bulunamadı).").arg(words[group]));
    }
    for (int i = 0; i < 11; ++i) {
      if ((*index >> (10 - i)) & 1) {
        const int bit = group * 11 + i;
        // 0x80 >> (bit % 8) sets bits from the top of each byte, mirroring the read in
        // recoveryPhraseFromEntropy.
        bits.data()[bit / 8] = static_cast<std::uint8_t>(bits.data()[bit / 8] | (0x80 >> (bit % 8)));
      }
    }
  }
  if (crypto::sha256(bits.first(32))[0] != bits.data()[32]) {
    throw InvalidRecoveryPhraseException(
        QStringLiteral("Kurtarma anahtarı sağlama denetimi başarısız. Kelimeler eksik veya hatalı sırada."));
  }
  return recoveryPhraseFromEntropy(bits.first(32));
}

// Unlike the password path, the HKDF salt here is the fixed account salt. The two labels give the
// wrapping key kept on the device and the hex proof sent to the service.
RecoveryKeys AccountCrypto::deriveRecoveryKeys(const RecoveryPhrase& phrase) {
  RecoveryKeys keys;
  keys.sarmaAnahtari = crypto::hkdfSha256(phrase.entropy, crypto::bytesOf(kAccountSalt), kRecoveryWrapLabel);
  keys.kurtarmaGizlisi =
      crypto::toHex(crypto::hkdfSha256(phrase.entropy, crypto::bytesOf(kAccountSalt), kRecoveryProofLabel));
  return keys;
}

// Length counts UTF-16 units, and anything outside ASCII letters and digits counts as 'other'. At
// least ten units are needed to leave weak, and strong needs three classes and twelve units.
// Example: "Abcdefgh12!" (11 units, four classes) is medium; "abcdefghij" (one class) is weak.
PasswordStrength AccountCrypto::checkStrength(const QString& password) {
  if (password.size() <= 9) return PasswordStrength::weak;
  bool upper = false, lower = false, digit = false, other = false;
  for (const QChar c : password) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') {
      upper = true;
    } else if (u >= u'a' && u <= u'z') {
      lower = true;
    } else if (u >= u'0' && u <= u'9') {
      digit = true;
    } else {
      other = true;
    }
  }
  const int classes = int{upper} + int{lower} + int{digit} + int{other};
  if (classes >= 3 && password.size() >= 12) return PasswordStrength::strong;
  if (classes >= 2) return PasswordStrength::medium;
  return PasswordStrength::weak;
}

}  // namespace plivan
