#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Thin wrappers over OpenSSL for the account and sync key hierarchy.
namespace plivan::crypto {

using ByteView = std::span<const std::uint8_t>;

// Key material that wipes itself when it goes away, so no stale copy of a key stays in freed
// memory. Copies are allowed (each wipes its own buffer) but should stay short-lived.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size) : bytes_(size) {}
  SecretBytes(ByteView bytes) : bytes_(bytes.begin(), bytes.end()) {}  // NOLINT: implicit on purpose
  static SecretBytes fromQByteArray(const QByteArray& bytes);
  SecretBytes(const SecretBytes& other) = default;
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(const SecretBytes& other);
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes();

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  operator ByteView() const { return {bytes_.data(), bytes_.size()}; }  // NOLINT
  ByteView first(std::size_t n) const { return ByteView(*this).first(n); }
  bool operator==(const SecretBytes& other) const { return bytes_ == other.bytes_; }
  void wipe();

 private:
  std::vector<std::uint8_t> bytes_;
};

inline ByteView bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline ByteView bytesOf(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}
QByteArray toQByteArray(ByteView bytes);

// Overwrites a byte array in place (it must not be shared) before it is released.
void wipe(QByteArray& bytes);

SecretBytes randomBytes(std::size_t count);
SecretBytes hkdfSha256(ByteView inputKey, ByteView salt, std::string_view info, std::size_t length = 32);
std::array<std::uint8_t, 32> sha256(ByteView data);
QString toHex(ByteView bytes);

// Standard base64 with padding and URL-safe base64 without padding.
QString toBase64(ByteView bytes);
QString toBase64UrlNoPadding(ByteView bytes);
// Strict decoding; absent on any character outside the alphabet.
std::optional<QByteArray> fromBase64(const QString& text);
std::optional<QByteArray> fromBase64Url(const QString& text);

struct GcmSealed {
  QByteArray ciphertext;
  QByteArray tag;  // 16 bytes
};
GcmSealed aes256GcmEncrypt(ByteView key, ByteView nonce, ByteView associatedData, ByteView plaintext);
// Absent when the tag does not match (wrong key, nonce, data or associated data).
std::optional<SecretBytes> aes256GcmDecrypt(ByteView key, ByteView nonce, ByteView associatedData,
                                            ByteView ciphertext, ByteView tag);

}  // namespace plivan::crypto
