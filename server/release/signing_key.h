#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plivan::server {

// A refused key file or a key that cannot be used; the message is Turkish and names no secret.
class SigningKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The release publisher's Ed25519 key pair. On disk it is an unencrypted PKCS#8 PEM file
// ("PRIVATE KEY"), the form `openssl genpkey -algorithm ed25519` writes, so a key made either way
// works with both tools. The secret half is wiped when the object goes away.
class SigningKey {
 public:
  static constexpr std::size_t kSignatureBytes = 64;
  using Signature = std::array<std::uint8_t, kSignatureBytes>;

  // A fresh key pair from libsodium's generator.
  static SigningKey generate();
  // Reads a key file. Refused (SigningKeyError): a missing or unreadable file, one that group or
  // others may read or write (whoever reads it can sign releases every program trusts), and any
  // content that is not one Ed25519 private key.
  static SigningKey load(const std::filesystem::path& file);

  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;
  SigningKey(SigningKey&& other) noexcept;
  SigningKey& operator=(SigningKey&&) = delete;
  ~SigningKey();

  // Writes the key to a new file with mode 0600; an existing file is never replaced
  // (SigningKeyError), and nothing is left behind when writing fails.
  void writeNewFile(const std::filesystem::path& file) const;

  // The 64 lower-case hex digits the program's build setting PLIVAN_UPDATE_PUBLIC_KEY takes.
  std::string publicKeyHex() const;
  Signature sign(std::string_view message) const;

 private:
  SigningKey() = default;
  void deriveFromSeed();

  std::array<std::uint8_t, 32> seed_{};
  std::array<std::uint8_t, 32> publicKey_{};
  std::array<std::uint8_t, 64> secretKey_{};  // libsodium's form: seed followed by the public key
};

// Whether `signature` is a valid Ed25519 signature of `message` under the public key given as
// 64 hex digits (any case). False for a malformed key or signature.
bool verifyEd25519(std::string_view message, const SigningKey::Signature& signature,
                   std::string_view publicKeyHex);

// Standard base64 with padding, and lower-case hex.
std::string toBase64(const std::uint8_t* bytes, std::size_t size);
std::string toHex(const std::uint8_t* bytes, std::size_t size);

}  // namespace plivan::server
