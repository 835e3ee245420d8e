/*
 * Reads typed values out of one result row: each getter goes through value(), which bounds-checks
 * the column, then throws SqlError when the stored alternative is not the kind asked for, so a
 * null fails integer(), text() and blob() alike.
 */
#include "server/storage/sql_value.h"

namespace plivan::server {

SqlRow::SqlRow(std::vector<SqlValue> values) : values_(std::move(values)) {}

const SqlValue& SqlRow::value(std::size_t column) const {
  // Any index from size() up throws, so a row of 3 values accepts only columns 0 to 2.
  if (column >= values_.size()) throw SqlError("column " + std::to_string(column) + " out of range");
  return values_[column];
}

bool SqlRow::isNull(std::size_t column) const {
  return std::holds_alternative<std::monostate>(value(column));
}

std::int64_t SqlRow::integer(std::size_t column) const {
  if (const auto* number = std::get_if<std::int64_t>(&value(column))) return *number;
  throw SqlError("column " + std::to_string(column) + " is not an integer");
}

const std::string& SqlRow::text(std::size_t column) const {
  if (const auto* text = std::get_if<std::string>(&value(column))) return *text;
  throw SqlError("column " + std::to_string(column) + " is not text");
}

const std::string& SqlRow::blob(std::size_t column) const {
  if (const auto* blob = std::get_if<SqlBlob>(&value(column))) return blob->bytes;
  throw SqlError("column " + std::to_string(column) + " is not a blob");
}

}  // namespace plivan::server
