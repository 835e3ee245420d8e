/*
 * Builds the exception text from the QString as UTF-8, which message() reads back.
 */
#include "base/crypto/crypto_error.h"

namespace plivan::crypto {

CryptoError::CryptoError(const QString& message) : std::runtime_error(message.toUtf8().toStdString()) {}

}  // namespace plivan::crypto
