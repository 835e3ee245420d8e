/*
 * Checks Ed25519 signatures with libsodium against a key that must first pass fromBytes. A key
 * object exists only after sodium_init has succeeded and the point was found valid, so verify
 * needs no checks of its own on start-up or on the key.
 */
#include "base/crypto/ed25519.h"

#include <sodium.h>

#include <algorithm>

namespace plivan::crypto {

// Both the signing API and the point check must read the same 32-byte key.
static_assert(Ed25519PublicKey::kSize == crypto_sign_PUBLICKEYBYTES &&
              Ed25519PublicKey::kSize == crypto_core_ed25519_BYTES);
static_assert(Ed25519PublicKey::kSignatureSize == crypto_sign_BYTES);

std::optional<Ed25519PublicKey> Ed25519PublicKey::fromBytes(ByteView key) {
  if (key.size() != kSize || sodium_init() < 0) return std::nullopt;
  // Rejects points outside the prime-order group and non-canonical encodings.
  if (crypto_core_ed25519_is_valid_point(key.data()) != 1) return std::nullopt;
  Ed25519PublicKey result;
  std::copy(key.begin(), key.end(), result.key_.begin());
  return result;
}

bool Ed25519PublicKey::verify(ByteView message, ByteView signature) const {
  // A signature of the wrong length is false rather than an error.
  if (signature.size() != kSignatureSize) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key_.data()) == 0;
}

}  // namespace plivan::crypto
