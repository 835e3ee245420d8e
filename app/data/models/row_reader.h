#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

// Typed reads of a stored row for the entities' fromMap. A required column that is missing,
// NULL or of the wrong kind fails with a FormatError naming the column; a defaulted column
// gives its default when missing or NULL, and still fails when it holds the wrong kind.
class RowReader {
 public:
  RowReader(const Row& row, const char* table) : row_(row), table_(table) {}

  QString requiredText(const char* column) const;
  double requiredDouble(const char* column) const;
  LocalDateTime requiredDateTime(const char* column) const;

  QString text(const char* column, const QString& fallback) const;
  std::optional<QString> optionalText(const char* column) const;
  double number(const char* column, double fallback) const;
  std::optional<double> optionalDouble(const char* column) const;
  long long integer(const char* column, long long fallback) const;
  std::optional<LocalDateTime> optionalDateTime(const char* column) const;
  // True only for the integer 1 (a stored boolean).
  bool flag(const char* column) const;

 private:
  const Value& value(const char* column) const;
  [[noreturn]] void fail(const char* column) const;

  const Row& row_;
  const char* table_;
  mutable int next_ = 0;
};

}  // namespace plivan
