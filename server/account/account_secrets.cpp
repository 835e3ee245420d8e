/*
 * Wraps libsodium to make the account service's random tokens, hex ids, six-digit codes, SHA-256
 * digests, constant-time comparisons and Argon2id login hashes. Every entry point first calls
 * ensureSodium, so no caller has to start libsodium itself. LoginSecretHasher keeps its limits
 * and, at construction, hashes a random token into dummy_ so that verifyDummy can spend a real
 * verification when no account matches.
 */
#include "server/account/account_secrets.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace plivan::server {

namespace {

void ensureSodium() {
  // The function-local static runs sodium_init once per process; a failed start is remembered, so
  // every later call throws too instead of retrying.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not start");
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex writes two characters per byte plus a closing NUL, hence the extra byte that
  // pop_back removes: 16 bytes give 32 characters.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

}  // namespace

namespace account_secrets {

std::string randomToken() {
  ensureSodium();
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts a trailing NUL; cutting at the first NUL leaves 43 characters for 32
  // bytes.
  out.resize(out.find('\0'));
  sodium_memzero(bytes.data(), bytes.size());
  return out;
}

std::string randomHex16() {
  ensureSodium();
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return hex(bytes.data(), bytes.size());
}

std::string sixDigitCode() {
  ensureSodium();
  // randombytes_uniform draws without modulo bias.
  const std::uint32_t value = randombytes_uniform(1'000'000);
  std::string code = std::to_string(value);
  // The value lies in 0..999999, so the padding count is never negative: 4217 becomes "4217" and
  // then "004217".
  return std::string(6 - code.size(), '0') + code;
}

std::string sha256Hex(std::string_view bytes) {
  ensureSodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(digest.data(), digest.size());
}

bool equalSecrets(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Two empty texts are equal without handing their data pointers to sodium_memcmp.
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace account_secrets

LoginHashLimits LoginHashLimits::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

LoginHashLimits LoginHashLimits::minimal() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

LoginSecretHasher::LoginSecretHasher(LoginHashLimits limits) : limits_(limits) {
  // Costs one full Argon2id run per hasher.
  dummy_ = hash(account_secrets::randomToken());
}

std::string LoginSecretHasher::hash(std::string_view secret) const {
  ensureSodium();
  std::array<char, crypto_pwhash_STRBYTES> out{};
  // The string embeds algorithm, limits and a fresh random salt, so hashing one secret twice gives
  // two different strings.
  if (crypto_pwhash_str_alg(out.data(), secret.data(), secret.size(), limits_.opsLimit, limits_.memLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("Argon2id hash failed (out of memory)");
  }
  return std::string(out.data());
}

bool LoginSecretHasher::verify(const std::string& stored, std::string_view secret) const {
  ensureSodium();
  // Limits and salt are read from the stored string, so hashes made under earlier limits still
  // verify.
  return crypto_pwhash_str_verify(stored.c_str(), secret.data(), secret.size()) == 0;
}

bool LoginSecretHasher::needsRehash(const std::string& stored) const {
  ensureSodium();
  // libsodium returns -1 for a string it cannot parse, which this also reports as needing a new
  // hash.
  return crypto_pwhash_str_needs_rehash(stored.c_str(), limits_.opsLimit, limits_.memLimit) != 0;
}

void LoginSecretHasher::verifyDummy(std::string_view secret) const {
  (void)verify(dummy_, secret);
}

}  // namespace plivan::server
