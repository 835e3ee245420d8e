/*
 * Wraps OpenSSL for key handling. SecretBytes cleanses its buffer with OPENSSL_cleanse before
 * releasing it. Random bytes, HKDF and encryption throw StateError through fail on any library
 * error, while a decryption that does not verify returns nothing, so a wrong key or altered data
 * is an absent result rather than an exception.
 */
#include "core/account/crypto_primitives.h"

#include "core/errors.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace plivan::crypto {

namespace {

[[noreturn]] void fail(const char* what) {
  throw StateError(QStringLiteral("Şifreleme işlemi başarısız: ") + QString::fromLatin1(what));
}

int asInt(std::size_t n) {
  return static_cast<int>(n);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// The cipher is chosen first with no key, so the nonce length can be set before key and nonce are
// loaded; a key of any size but 32 bytes throws.
CipherCtx gcmContext(bool encrypt, ByteView key, ByteView nonce) {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || key.size() != 32) fail("AES-GCM");
  const auto init = encrypt ? &EVP_EncryptInit_ex : &EVP_DecryptInit_ex;
  if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, asInt(nonce.size()), nullptr) != 1 ||
      init(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    fail("AES-GCM");
  }
  return ctx;
}

}  // namespace

SecretBytes SecretBytes::fromQByteArray(const QByteArray& bytes) {
  return SecretBytes(bytesOf(bytes));
}

// Clearing the source leaves it empty, so its destructor has nothing left to cleanse and the key
// lives only in this object.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
  other.bytes_.clear();
}

// The old key is cleansed before its storage is reused; self-assignment is skipped because wiping
// first would erase the bytes about to be copied.
SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  if (this != &other) {
    wipe();
    bytes_ = other.bytes_;
  }
  return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

SecretBytes::~SecretBytes() {
  wipe();
}

// OPENSSL_cleanse overwrites the bytes in a way the compiler may not drop as a dead store; clear
// then leaves the object empty.
void SecretBytes::wipe() {
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

QByteArray toQByteArray(ByteView bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), asInt(bytes.size()));
}

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty() && !bytes.isDetached()) {
    bytes.clear();  // shared: dropping our reference is all we may do
    return;
  }
  // Here the array is empty or unshared, so data() is its own buffer.
  if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
  bytes.clear();
}

SecretBytes randomBytes(std::size_t count) {
  SecretBytes out(count);
  if (RAND_bytes(out.data(), asInt(count)) != 1) fail("RAND_bytes");
  return out;
}

// Derives length bytes by HKDF over SHA-256 from inputKey, salt and info; a failing step, or
// OpenSSL reporting any other length, throws.
SecretBytes hkdfSha256(ByteView inputKey, ByteView salt, std::string_view info, std::size_t length) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
  SecretBytes out(length);
  std::size_t outLength = length;
  const auto infoBytes = bytesOf(info);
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

std::array<std::uint8_t, 32> sha256(ByteView data) {
  std::array<std::uint8_t, 32> digest{};
  SHA256(data.data(), data.size(), digest.data());
  return digest;
}

QString toHex(ByteView bytes) {
  return QString::fromLatin1(toQByteArray(bytes).toHex());
}

QString toBase64(ByteView bytes) {
  return QString::fromLatin1(toQByteArray(bytes).toBase64());
}

// Example: the bytes FB FF give "+/8=" from toBase64 and "-_8" here.
QString toBase64UrlNoPadding(ByteView bytes) {
  return QString::fromLatin1(
      toQByteArray(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {
// AbortOnBase64DecodingErrors makes one bad character fail the whole decode instead of being
// skipped; characters outside Latin-1 become '?' in toLatin1 and so fail too.
std::optional<QByteArray> decode(const QString& text, QByteArray::Base64Options options) {
  auto result =
      QByteArray::fromBase64Encoding(text.toLatin1(), options | QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return std::move(*result);
}
}  // namespace

std::optional<QByteArray> fromBase64(const QString& text) {
  return decode(text, QByteArray::Base64Encoding);
}

std::optional<QByteArray> fromBase64Url(const QString& text) {
  return decode(text, QByteArray::Base64UrlEncoding);
}

GcmSealed aes256GcmEncrypt(ByteView key, ByteView nonce, ByteView associatedData, ByteView plaintext) {
  auto ctx = gcmContext(true, key, nonce);
  GcmSealed sealed;
  sealed.ciphertext.resize(asInt(plaintext.size()));
  sealed.tag.resize(16);
  int length = 0;
  std::array<std::uint8_t, 16> finalBlock{};  // GCM writes nothing here
  // Associated data goes in through an update with no output buffer; the tag can be read only
  // after Final.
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
  // An empty nonce would make gcmContext throw, so it and a tag of the wrong size become an absent
  // result here instead.
  if (tag.size() != 16 || nonce.empty()) return std::nullopt;
  auto ctx = gcmContext(false, key, nonce);
  SecretBytes plain(ciphertext.size());
  int length = 0;
  std::array<std::uint8_t, 16> tagCopy{};
  // The expected tag is copied because the control call takes a writable pointer. Final then
  // checks it, and on a mismatch the partly decrypted buffer is wiped as it goes out of scope.
  std::copy(tag.begin(), tag.end(), tagCopy.begin());
  if (EVP_DecryptUpdate(ctx.get(), nullptr, &length, associatedData.data(), asInt(associatedData.size())) !=
          1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &length, ciphertext.data(), asInt(ciphertext.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tagCopy.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), tagCopy.data(), &length) != 1) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace plivan::crypto
