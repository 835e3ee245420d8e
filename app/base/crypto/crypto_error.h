#pragma once

#include <QString>

#include <stdexcept>

namespace plivan::crypto {

// The crypto library failed where it should not (no random bytes, a cipher that would not start)
// or was handed a key or nonce of the wrong size. what() is the Turkish message in UTF-8.
// Data that does not decrypt or verify is no error: those operations answer absent or false.
class CryptoError : public std::runtime_error {
 public:
  explicit CryptoError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace plivan::crypto
