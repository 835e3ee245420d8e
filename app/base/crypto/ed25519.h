#pragma once

#include "base/crypto/secret_bytes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace plivan::crypto {

// An Ed25519 public key that signatures can be checked against (libsodium).
class Ed25519PublicKey {
 public:
  static constexpr std::size_t kSize = 32;
  static constexpr std::size_t kSignatureSize = 64;

  // Absent unless the bytes are a canonical point of the curve's prime-order group: under a
  // small- or mixed-order key (the all-zero placeholder among them) anyone can forge signatures.
  static std::optional<Ed25519PublicKey> fromBytes(ByteView key);

  // Also refuses non-canonical signatures and a small-order R, which OpenSSL would accept.
  bool verify(ByteView message, ByteView signature) const;

 private:
  Ed25519PublicKey() = default;
  std::array<std::uint8_t, kSize> key_{};
};

}  // namespace plivan::crypto
