#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plivan::server {

// Random tokens, codes and digests of the account service. Every secret the service hands out is
// kept only as a digest; every comparison of secrets takes the same time whatever the bytes.
namespace account_secrets {

// 32 random bytes as base64url without padding (43 characters).
std::string randomToken();
// 16 random bytes as 32 lower-case hexadecimal characters.
std::string randomHex16();
// A uniformly drawn code of exactly six digits ("000000" to "999999").
std::string sixDigitCode();
// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
std::string sha256Hex(std::string_view bytes);
// Constant-time equality; texts of different lengths are unequal.
bool equalSecrets(std::string_view a, std::string_view b);

}  // namespace account_secrets

// Cost of the server's second hash of the login secrets (Argon2id through libsodium).
struct LoginHashLimits {
  std::uint64_t opsLimit = 0;
  std::size_t memLimit = 0;

  // libsodium's interactive limits (2 passes, 64 MiB): the secret that arrives is already the
  // output of the client's own Argon2id run, so the server hash only has to make a stolen table
  // useless as a login; more memory per login would let a burst of logins exhaust a small server.
  static LoginHashLimits interactive();
  // The smallest limits libsodium accepts: for tests only.
  static LoginHashLimits minimal();
};

class LoginSecretHasher {
 public:
  explicit LoginSecretHasher(LoginHashLimits limits);

  // The Argon2id string (algorithm, limits, salt and hash) to store. Throws std::runtime_error when
  // the memory cannot be had.
  std::string hash(std::string_view secret) const;
  bool verify(const std::string& stored, std::string_view secret) const;
  // True when the stored hash was made with other limits than the current ones.
  bool needsRehash(const std::string& stored) const;
  // Spends the time of one verification, so an unknown address answers as slowly as a known one.
  void verifyDummy(std::string_view secret) const;

 private:
  LoginHashLimits limits_;
  std::string dummy_;  // a hash of a random text that no secret matches
};

}  // namespace plivan::server
