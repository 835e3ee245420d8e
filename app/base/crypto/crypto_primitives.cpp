/*
 * Wraps OpenSSL for random bytes, SHA-256, HKDF and AES-256 in GCM and CBC, plus Qt's hex and
 * base64 codecs. Each OpenSSL context lives in a unique_ptr, so it is freed on every path,
 * including a throw from fail(). Failures of the library, or a key or nonce of the wrong size,
 * throw CryptoError. Input that does not decrypt answers absent.
 */
#include "base/crypto/crypto_primitives.h"

#include <QIODevice>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace plivan::crypto {

namespace {

// The EVP calls take int lengths; a cipher never gets more than this in one go.
constexpr std::size_t kMaxCipherInput = INT_MAX - 32;

// Every library failure ends here, so all of them reach the caller as one CryptoError with a
// Turkish prefix and the operation name.
[[noreturn]] void fail(const char* what) {
  throw CryptoError(QStringLiteral("Şifreleme işlemi başarısız: ") + QString::fromLatin1(what));
}

// Callers check sizes against INT_MAX or kMaxCipherInput before passing them on.
int asInt(std::size_t n) {
  return static_cast<int>(n);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Sets the nonce length before the key and nonce are loaded, because GCM expects 12 bytes until
// told otherwise. A key that is not 32 bytes or an empty nonce throws here, also when decrypting.
CipherCtx gcmContext(bool encrypt, ByteView key, ByteView nonce) {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || key.size() != 32 || nonce.empty()) fail("AES-GCM");
  const auto init = encrypt ? &EVP_EncryptInit_ex : &EVP_DecryptInit_ex;
  if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, asInt(nonce.size()), nullptr) != 1 ||
      init(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    fail("AES-GCM");
  }
  return ctx;
}

// One pass of AES-256-CBC with PKCS#7 padding into `out`, which has room for the input plus
// one block; the number of bytes written, or absent when the cipher refuses.
std::optional<std::size_t> runCbc(bool encrypt, ByteView key, ByteView iv, ByteView input,
                                  std::uint8_t* out) {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // Wrong sizes answer absent here; aes256CbcEncrypt turns that into a throw and aes256CbcDecrypt
  // passes it on.
  if (!ctx || key.size() != 32 || iv.size() != 16 || input.size() > kMaxCipherInput) return std::nullopt;
  int written = 0;
  int last = 0;
  // An empty input skips the update and goes straight to the final step. When encrypting, that
  // step still writes one full padding block, so 0 bytes in give 16 out.
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
      (!input.empty() &&
       EVP_CipherUpdate(ctx.get(), out, &written, input.data(), asInt(input.size())) != 1) ||
      EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(written + last);
}

}  // namespace

SecretBytes randomBytes(std::size_t count) {
  SecretBytes out(count);
  // RAND_bytes takes an int, so a count above INT_MAX throws instead of being cut short.
  if (count > INT_MAX || RAND_bytes(out.data(), asInt(count)) != 1) fail("RAND_bytes");
  return out;
}

std::array<std::uint8_t, 32> sha256(ByteView data) {
  Sha256 hash;
  hash.addData(data);
  return hash.result();
}

struct Sha256::State {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1) fail("SHA-256");
}

Sha256::~Sha256() = default;

void Sha256::addData(ByteView data) {
  if (EVP_DigestUpdate(state_->ctx.get(), data.data(), data.size()) != 1) fail("SHA-256");
}

// Reads in 64 KiB chunks until read answers 0 or -1. A read error therefore stops the loop before
// the end and yields false.
bool Sha256::addData(QIODevice& device) {
  if (!device.isReadable()) return false;
  std::array<std::uint8_t, 64 * 1024> buffer{};
  qint64 length = 0;
  while ((length = device.read(reinterpret_cast<char*>(buffer.data()), buffer.size())) > 0) {
    addData(ByteView(buffer).first(static_cast<std::size_t>(length)));
  }
  return device.atEnd();
}

std::array<std::uint8_t, 32> Sha256::result() {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->ctx.get(), digest.data(), &length) != 1 || length != digest.size()) {
    fail("SHA-256");
  }
  return digest;
}

SecretBytes hkdfSha256(ByteView inputKey, ByteView salt, std::string_view info, std::size_t length) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
  SecretBytes out(length);
  std::size_t outLength = length;
  const auto infoBytes = bytesOf(info);
  // Any failed step, or a derived length other than the one asked for, throws; the output is never
  // partly filled.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt.data(), asInt(salt.size())) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), inputKey.data(), asInt(inputKey.size())) != 1 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), infoBytes.data(), asInt(infoBytes.size())) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &outLength) != 1 || outLength != length) {
    fail("HKDF");
  }
  return out;
}

GcmSealed aes256GcmEncrypt(ByteView key, ByteView nonce, ByteView associatedData, ByteView plaintext) {
  if (plaintext.size() > kMaxCipherInput || associatedData.size() > kMaxCipherInput) fail("AES-GCM");
  auto ctx = gcmContext(true, key, nonce);
  GcmSealed sealed;
  // GCM is a stream mode, so the ciphertext has exactly the plaintext's length.
  sealed.ciphertext.resize(asInt(plaintext.size()));
  sealed.tag.resize(16);
  int length = 0;
  std::array<std::uint8_t, 16> finalBlock{};  // GCM writes nothing here
  // The associated data goes in first with a null output, as OpenSSL requires. The tag can be read
  // only after the final step.
  if (EVP_EncryptUpdate(ctx.get(), nullptr, &length, associatedData.data(), asInt(associatedData.size())) !=
          1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sealed.ciphertext.data()), &length,
                        plaintext.data(), asInt(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), finalBlock.data(), &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, sealed.tag.data()) != 1) {
    fail("AES-GCM");
  }
  return sealed;
}

std::optional<SecretBytes> aes256GcmDecrypt(ByteView key, ByteView nonce, ByteView associatedData,
                                            ByteView ciphertext, ByteView tag) {
  // A bad tag size or an empty nonce answers absent here, before gcmContext could throw on it. A
  // key of the wrong size still throws.
  if (tag.size() != 16 || nonce.empty()) return std::nullopt;
  if (ciphertext.size() > kMaxCipherInput || associatedData.size() > kMaxCipherInput) return std::nullopt;
  auto ctx = gcmContext(false, key, nonce);
  SecretBytes plain(ciphertext.size());
  int length = 0;
  // The tag is copied because the control call takes a writable pointer and the view is const.
  std::array<std::uint8_t, 16> tagCopy{};
  std::copy(tag.begin(), tag.end(), tagCopy.begin());
  // The tag must be set before the final step, which compares it. A mismatch fails there, and the
  // plaintext is then dropped and wiped with `plain`.
  if (EVP_DecryptUpdate(ctx.get(), nullptr, &length, associatedData.data(), asInt(associatedData.size())) !=
          1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &length, ciphertext.data(), asInt(ciphertext.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tagCopy.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), tagCopy.data(), &length) != 1) {
    return std::nullopt;
  }
  return plain;
}

QByteArray aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plaintext) {
  if (plaintext.size() > kMaxCipherInput) fail("AES-CBC");
  // Room for the input plus one block, since PKCS#7 adds 1 to 16 bytes; a 20-byte plaintext gives
  // 32 bytes.
  QByteArray out(static_cast<qsizetype>(plaintext.size() + 16), Qt::Uninitialized);
  const auto written = runCbc(true, key, iv, plaintext, reinterpret_cast<std::uint8_t*>(out.data()));
  if (!written) fail("AES-CBC");
  out.resize(static_cast<qsizetype>(*written));
  return out;
}

std::optional<SecretBytes> aes256CbcDecrypt(ByteView key, ByteView iv, ByteView ciphertext) {
  if (ciphertext.size() > kMaxCipherInput) return std::nullopt;
  SecretBytes plain(ciphertext.size() + 16);
  const auto written = runCbc(false, key, iv, ciphertext, plain.data());
  if (!written) return std::nullopt;
  // Cuts off the padding bytes and the unused tail of the buffer, wiping them.
  plain.truncate(*written);
  return plain;
}

QString toHex(ByteView bytes) {
  return QString::fromLatin1(toQByteArray(bytes).toHex());
}

QString toBase64(ByteView bytes) {
  return QString::fromLatin1(toQByteArray(bytes).toBase64());
}

QString toBase64UrlNoPadding(ByteView bytes) {
  return QString::fromLatin1(
      toQByteArray(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {
// With AbortOnBase64DecodingErrors the result tests false on any stray character instead of
// skipping it.
std::optional<QByteArray> decode(QByteArray text, QByteArray::Base64Options options) {
  auto result =
      QByteArray::fromBase64Encoding(std::move(text), options | QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return std::move(*result);
}
}  // namespace

std::optional<QByteArray> fromBase64(QByteArrayView text) {
  return decode(text.toByteArray(), QByteArray::Base64Encoding);
}

// toLatin1 turns characters outside Latin-1 into '?', which is not in the alphabet, so such text
// answers absent.
std::optional<QByteArray> fromBase64(const QString& text) {
  return decode(text.toLatin1(), QByteArray::Base64Encoding);
}

std::optional<QByteArray> fromBase64Url(const QString& text) {
  return decode(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

void releaseThreadState() {
  // Frees only the calling thread's OpenSSL state; other threads keep theirs.
  OPENSSL_thread_stop();
}

}  // namespace plivan::crypto
