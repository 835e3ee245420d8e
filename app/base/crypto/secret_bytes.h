#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // Keeps the first `size` bytes (at most the current size) and wipes the rest.
  void truncate(std::size_t size);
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

// Overwrite memory in place before it is released; the compiler may not drop these writes.
void wipe(std::span<std::uint8_t> bytes);
void wipe(std::string& bytes);
// A QByteArray is overwritten only when it is not shared; a shared one is merely let go.
void wipe(QByteArray& bytes);

}  // namespace plivan::crypto
