#pragma once

#include "base/errors.h"

namespace plivan {

// A failure reported by SQLite; the message is SQLite's own text, passed on unchanged.
class SqliteError : public PlivanError {
 public:
  SqliteError(int code, const QString& message) : PlivanError(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace plivan
