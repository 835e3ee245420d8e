#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace plivan::server {

// Bytes stored as a BLOB (SQLite) or BYTEA (PostgreSQL), kept apart from text so each store binds
// them as binary.
struct SqlBlob {
  std::string bytes;
  bool operator==(const SqlBlob&) const = default;
};

using SqlValue = std::variant<std::monostate, std::int64_t, std::string, SqlBlob>;
using SqlParams = std::vector<SqlValue>;

// One result row; the getters throw SqlError on a null or a value of another kind.
class SqlRow {
 public:
  explicit SqlRow(std::vector<SqlValue> values);

  std::size_t size() const { return values_.size(); }
  bool isNull(std::size_t column) const;
  std::int64_t integer(std::size_t column) const;
  const std::string& text(std::size_t column) const;
  const std::string& blob(std::size_t column) const;
  const SqlValue& value(std::size_t column) const;

 private:
  std::vector<SqlValue> values_;
};

using SqlRows = std::vector<SqlRow>;

// A store failure (the disk is full, the connection dropped, a constraint broke). The HTTP front
// answers it with a 5xx; nothing of the failed transaction is kept.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A unique or primary key constraint refused the write (a second account for one e-mail, say).
class SqlConstraintError : public SqlError {
 public:
  using SqlError::SqlError;
};

}  // namespace plivan::server
