#include "data/services/encryption_service.h"

#include "base/errors.h"

#include <QByteArray>
#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <memory>

namespace plivan {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kIvBytes = 16;

using Key = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// Wipes the derived key when it leaves scope.
struct KeyGuard {
  Key key{};
  ~KeyGuard() { OPENSSL_cleanse(key.data(), key.size()); }
};

void deriveKey(const QString& password, const QByteArray& saltText, Key& key) {
  QByteArray material = password.toUtf8();
  material.append(':');
  material.append(saltText);
  SHA256(reinterpret_cast<const unsigned char*>(material.constData()), static_cast<size_t>(material.size()),
         key.data());
  OPENSSL_cleanse(material.data(), static_cast<size_t>(material.size()));
}

QByteArray randomBytes(int count) {
  QByteArray bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
    throw StateError(QStringLiteral("Güvenli rastgele sayı üretilemedi."));
  }
  return bytes;
}

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Runs AES-256-CBC with PKCS#7 padding one way or the other; false on any failure.
bool runCipher(bool encrypt, const Key& key, const QByteArray& iv, const char* input, size_t size,
               std::string& output) {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context || iv.size() != kIvBytes || size > static_cast<size_t>(INT32_MAX) - 32) return false;
  const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), ivBytes, encrypt ? 1 : 0) !=
      1) {
    return false;
  }
  output.resize(size + 16);
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input),
                       static_cast<int>(size)) != 1 ||
      EVP_CipherFinal_ex(context.get(), out + written, &last) != 1) {
    OPENSSL_cleanse(output.data(), output.size());
    output.clear();
    return false;
  }
  output.resize(static_cast<size_t>(written + last));
  return true;
}

bool isUtf8(const std::string& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  [[maybe_unused]] const QString text =
      decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !decoder.hasError();
}

[[noreturn]] void failDecrypt() {
  throw FormatError(QStringLiteral("Hatalı parola veya bozuk dosya."));
}

}  // namespace

nlohmann::ordered_json EncryptionService::encrypt(const std::string& plainText, const QString& password) {
  if (password.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("Şifreleme parolası boş olamaz."));
  const QByteArray saltText = randomBytes(kSaltBytes).toBase64();
  const QByteArray iv = randomBytes(kIvBytes);
  KeyGuard guard;
  deriveKey(password, saltText, guard.key);
  std::string cipherText;
  if (!runCipher(true, guard.key, iv, plainText.data(), plainText.size(), cipherText)) {
    throw StateError(QStringLiteral("Şifreleme başarısız oldu."));
  }
  const QByteArray cipherBase64 =
      QByteArray::fromRawData(cipherText.data(), static_cast<qsizetype>(cipherText.size())).toBase64();
  return nlohmann::ordered_json{{"encrypted", true},
                                {"salt", saltText.toStdString()},
                                {"iv", iv.toBase64().toStdString()},
                                {"cipherText", cipherBase64.toStdString()}};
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
  const auto decode = [](const std::string& text) {
    return QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::AbortOnBase64DecodingErrors);
  };
  const auto ivBytes = decode(*iv);
  const auto cipherBytes = decode(*cipherText);
  if (!ivBytes || !cipherBytes) failDecrypt();
  KeyGuard guard;
  deriveKey(password, QByteArray::fromStdString(*salt), guard.key);
  std::string plainText;
  const QByteArray& cipher = *cipherBytes;
  if (!runCipher(false, guard.key, *ivBytes, cipher.constData(), static_cast<size_t>(cipher.size()),
                 plainText)) {
    failDecrypt();
  }
  if (!isUtf8(plainText)) failDecrypt();
  return plainText;
}

}  // namespace plivan
