#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace plivan::server {

// Reads the fields of one account request body and checks each against the form the client sends.
// A field that is missing or malformed yields an empty value and records the first complaint, so a
// handler reads all its fields and then asks ok() once.
class AccountRequestReader {
 public:
  // An empty body reads as an empty object; anything else must be a JSON object.
  static std::optional<AccountRequestReader> parse(const std::string& body);

  // Trimmed and in lower case; one "@", a dotted domain, no spaces, quotes, brackets or controls.
  std::string email(const char* key);
  // 64 lower-case hexadecimal characters: login secrets, token digests, the recovery secret.
  std::string hex64(const char* key);
  // "kasa_" and 32 lower-case hexadecimal characters.
  std::string vaultId(const char* key);
  // A wrapped-key package: a JSON object in a text of at most 4096 bytes, kept as sent.
  std::string wrappedKey(const char* key);
  // The vault master key in standard base64 with padding: exactly 32 bytes. Kept as sent (trimmed).
  std::string escrowKey(const char* key);
  // A code or token as typed: trimmed, 1 to 128 characters.
  std::string shortText(const char* key);
  // One of the two reset modes, "anahtar_korunur" or "yeni_kasa".
  std::string resetMode(const char* key);
  // Absent when the key is missing or null; a complaint when it is present but not a boolean.
  std::optional<bool> optionalBool(const char* key);
  // Absent when the key is missing or null; otherwise read as vaultId / hex64 / wrappedKey.
  std::optional<std::string> optionalVaultId(const char* key);
  std::optional<std::string> optionalHex64(const char* key);
  std::optional<std::string> optionalWrappedKey(const char* key);

  bool ok() const { return !error_; }
  // The first complaint, in Turkish.
  const std::string& error() const { return *error_; }

 private:
  explicit AccountRequestReader(nlohmann::json object) : object_(std::move(object)) {}
  const std::string* text(const char* key);
  std::string complain(const std::string& message);

  nlohmann::json object_;
  std::optional<std::string> error_;
};

}  // namespace plivan::server
