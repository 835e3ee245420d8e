#pragma once

#include "base/crypto/secret_bytes.h"

#include <cstdint>
#include <optional>

namespace plivan::crypto {

// Argon2id (version 0x13) through libsodium's crypto_pwhash: one lane, no secret and no
// associated data, the memory given in KiB.
inline constexpr std::size_t kArgon2idSaltBytes = 16;

// False when the library cannot start on this machine.
bool argon2idAvailable();
// Absent when the library cannot start, the salt is not kArgon2idSaltBytes long or the memory
// cannot be had.
std::optional<SecretBytes> argon2id(ByteView password, ByteView salt, std::uint32_t iterations,
                                    std::uint32_t memoryKiB, std::size_t length = 32);

}  // namespace plivan::crypto
