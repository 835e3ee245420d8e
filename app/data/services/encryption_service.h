#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace plivan {

// Password protection of backup files: AES-256-CBC (PKCS#7) under the SHA-256 of
// password + ":" + the salt's Base64 text. Stored files depend on this exact key rule.
class EncryptionService {
 public:
  // The UTF-8 plain text encrypted under a fresh random salt and IV: an object with the keys
  // encrypted, salt, iv and cipherText. A blank password fails with an ArgumentError.
  static nlohmann::ordered_json encrypt(const std::string& plainText, const QString& password);
  // The UTF-8 plain text of such an object. A blank password fails with an ArgumentError,
  // missing or non-text fields and any decryption failure with a FormatError.
  static std::string decrypt(const nlohmann::ordered_json& object, const QString& password);
};

}  // namespace plivan
