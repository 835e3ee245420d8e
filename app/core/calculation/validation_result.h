#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace plivan {

// The outcome of validating a calculation input: every broken rule's message, in rule order.
class ValidationResult {
 public:
  static const ValidationResult& valid();
  static ValidationResult failure(QStringList errors);

  bool isValid() const { return errors_.isEmpty(); }
  const QStringList& errors() const { return errors_; }
  std::optional<QString> firstError() const;
  // "Valid", or "Errors: " and the messages joined with ", ".
  QString toString() const;

 private:
  explicit ValidationResult(QStringList errors) : errors_(std::move(errors)) {}
  QStringList errors_;
};

}  // namespace plivan
