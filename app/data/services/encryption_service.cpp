/*
 * Encrypts text under a password into a JSON object and reverses the process. The key is the
 * SHA-256 of the password's UTF-8 bytes, a colon and the Base64 salt text, and the data is
 * AES-256-CBC with a fresh random IV. The salt is stored as Base64 text and hashed as that text,
 * so decrypt must feed back exactly the stored string. Bad Base64, a failed decryption and
 * non-UTF-8 output all end in the same FormatError.
 */
#include "data/services/encryption_service.h"

#include "base/crypto/crypto_primitives.h"
#include "base/errors.h"

#include <QByteArray>
#include <QStringDecoder>

namespace plivan {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kIvBytes = 16;

crypto::SecretBytes deriveKey(const QString& password, const QByteArray& saltText) {
  QByteArray material = password.toUtf8();
  material.append(':');
  material.append(saltText);
  // The digest and the joined material are wiped once the key has been built from them.
  auto digest = crypto::sha256(crypto::bytesOf(material));
  crypto::SecretBytes key{crypto::ByteView(digest)};
  crypto::wipe(digest);
  crypto::wipe(material);
  return key;
}

crypto::SecretBytes randomBytes(std::size_t count) {
  try {
    return crypto::randomBytes(count);
  } catch (const crypto::CryptoError&) {
    // A failure of the random source becomes a StateError, so no output is produced without a
    // fresh salt and IV.
    throw StateError(QStringLiteral("Güvenli rastgele sayı üretilemedi."));
  }
}

bool isUtf8(crypto::ByteView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  [[maybe_unused]] const QString text =
      decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // The decoded text is thrown away and only the decoder's error flag matters; Stateless makes an
  // incomplete sequence at the end count as an error.
  return !decoder.hasError();
}

[[noreturn]] void failDecrypt() {
  throw FormatError(QStringLiteral("Hatalı parola veya bozuk dosya."));
}

}  // namespace

nlohmann::ordered_json EncryptionService::encrypt(const std::string& plainText, const QString& password) {
  // A password made only of whitespace is refused, but a non-blank password is used untrimmed.
  if (password.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("Şifreleme parolası boş olamaz."));
  const QByteArray saltText = crypto::toBase64(randomBytes(kSaltBytes)).toLatin1();
  const crypto::SecretBytes iv = randomBytes(kIvBytes);
  const crypto::SecretBytes key = deriveKey(password, saltText);
  QByteArray cipherText;
  try {
    cipherText = crypto::aes256CbcEncrypt(key, iv, crypto::bytesOf(plainText));
  } catch (const crypto::CryptoError&) {
    throw StateError(QStringLiteral("Şifreleme başarısız oldu."));
  }
  return nlohmann::ordered_json{{"encrypted", true},
                                {"salt", saltText.toStdString()},
                                {"iv", crypto::toBase64(iv).toStdString()},
                                {"cipherText", crypto::toBase64(crypto::bytesOf(cipherText)).toStdString()}};
}

std::string EncryptionService::decrypt(const nlohmann::ordered_json& object, const QString& password) {
  if (password.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("Şifre çözme parolası boş olamaz."));
  const auto textAt = [&object](const char* key) -> const std::string* {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* salt = textAt("salt");
  const std::string* iv = textAt("iv");
  const std::string* cipherText = textAt("cipherText");
  if (salt == nullptr || iv == nullptr || cipherText == nullptr) {
    throw FormatError(QStringLiteral("Geçersiz şifrelenmiş yedek biçimi."));
  }
  const auto ivBytes = crypto::fromBase64(QByteArrayView(*iv));
  const auto cipherBytes = crypto::fromBase64(QByteArrayView(*cipherText));
  if (!ivBytes || !cipherBytes) failDecrypt();
  const crypto::SecretBytes key = deriveKey(password, QByteArray::fromStdString(*salt));
  const auto plain = crypto::aes256CbcDecrypt(key, crypto::bytesOf(*ivBytes), crypto::bytesOf(*cipherBytes));
  // A wrong password usually shows up as a failed padding check or as bytes that are not valid
  // UTF-8, and both get the same message as bad Base64.
  if (!plain || !isUtf8(*plain)) failDecrypt();
  return std::string(reinterpret_cast<const char*>(plain->data()), plain->size());
}

}  // namespace plivan
