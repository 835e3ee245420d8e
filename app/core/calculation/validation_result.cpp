/*
 * Holds a validation's error messages; an empty list means valid, and failure() takes any list, so
 * an empty one also reads as valid.
 */
#include "core/calculation/validation_result.h"

namespace plivan {

const ValidationResult& ValidationResult::valid() {
  // One shared error-free instance, built on first use and returned by reference.
  static const ValidationResult instance{QStringList()};
  return instance;
}

ValidationResult ValidationResult::failure(QStringList errors) {
  return ValidationResult(std::move(errors));
}

std::optional<QString> ValidationResult::firstError() const {
  if (errors_.isEmpty()) return std::nullopt;
  return errors_.first();
}

QString ValidationResult::toString() const {
  if (isValid()) return QStringLiteral("Valid");
  return QStringLiteral("Errors: ") + errors_.join(QStringLiteral(", "));
}

}  // namespace plivan
