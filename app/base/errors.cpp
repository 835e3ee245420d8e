/*
 * Stores the message as UTF-8, which message() decodes again.
 */
#include "base/errors.h"

namespace plivan {

PlivanError::PlivanError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace plivan
