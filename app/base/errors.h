#pragma once

#include <QString>

#include <stdexcept>

namespace plivan {

// Base of the failures the program shows to the user: what() is the Turkish message in UTF-8.
class PlivanError : public std::runtime_error {
 public:
  explicit PlivanError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// A value that the caller passed was not acceptable.
class ArgumentError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

// Text or bytes that do not have the expected form.
class FormatError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

// An operation that is not allowed in the current state.
class StateError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

// An operation for a kind of value the program does not know.
class UnsupportedError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

}  // namespace plivan
