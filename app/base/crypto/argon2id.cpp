/*
 * Derives a key of `length` bytes from a password and a 16-byte salt with libsodium's Argon2id.
 * Any failure, including a libsodium that cannot start, a wrong salt size or a refused cost, comes
 * back as absent rather than as an exception.
 */
#include "base/crypto/argon2id.h"

#include <sodium.h>

namespace plivan::crypto {

// Keeps the header's salt size tied to libsodium's, so a mismatch stops the build instead of
// failing at run time.
static_assert(kArgon2idSaltBytes == crypto_pwhash_SALTBYTES);

bool argon2idAvailable() {
  // sodium_init answers 0 on the first start and 1 when already started, so any non-negative value
  // means ready.
  return sodium_init() >= 0;
}

std::optional<SecretBytes> argon2id(ByteView password, ByteView salt, std::uint32_t iterations,
                                    std::uint32_t memoryKiB, std::size_t length) {
  if (!argon2idAvailable() || salt.size() != kArgon2idSaltBytes) return std::nullopt;
  SecretBytes out(length);
  // The memory is widened to size_t before the multiply, so a large KiB count is not cut to 32
  // bits; 65536 KiB becomes 67108864 bytes.
  if (crypto_pwhash(out.data(), out.size(), reinterpret_cast<const char*>(password.data()), password.size(),
                    salt.data(), iterations, std::size_t{memoryKiB} * 1024U,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace plivan::crypto
