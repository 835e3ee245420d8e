/*
 * Wipes secret buffers when a SecretBytes is replaced, cut short or destroyed, and wipes raw
 * spans, strings and QByteArrays.
 */
#include "base/crypto/secret_bytes.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace plivan::crypto {

SecretBytes SecretBytes::fromQByteArray(const QByteArray& bytes) {
  return SecretBytes(bytesOf(bytes));
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
  // Leaves the moved-from object empty, so its destructor has nothing left to wipe.
  other.bytes_.clear();
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  if (this != &other) {
    // The old contents are wiped before the buffer is reused or freed by the assignment.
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

void SecretBytes::truncate(std::size_t size) {
  // A size at or above the current one changes nothing.
  if (size >= bytes_.size()) return;
  crypto::wipe(std::span(bytes_).subspan(size));
  bytes_.resize(size);  // shrinking keeps the buffer, whose tail is wiped already
}

void SecretBytes::wipe() {
  crypto::wipe(std::span(bytes_));
  bytes_.clear();
}

QByteArray toQByteArray(ByteView bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void wipe(std::span<std::uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

void wipe(std::string& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

void wipe(QByteArray& bytes) {
  // Writing into a shared QByteArray through data() would first copy it, so the wipe would reach
  // only the copy and leave another copy behind.
  if (!bytes.isEmpty() && !bytes.isDetached()) {
    bytes.clear();  // shared: dropping our reference is all we may do
    return;
  }
  // Empty arrays skip the cleanse; both paths end empty.
  if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
  bytes.clear();
}

}  // namespace plivan::crypto
