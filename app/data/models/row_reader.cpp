/*
 * Reads typed values from one database row by column name, remembering where the last match was.
 * Required readers throw FormatError naming the table and column when a value is missing or of the
 * wrong kind. Optional readers return empty for null, and a column absent from the row reads as
 * null.
 */
#include "data/models/row_reader.h"

#include "base/errors.h"

namespace plivan {

// Records read their columns in table order, so the search starts after the last column found:
// one comparison per column instead of building a name and hashing it.
const Value& RowReader::value(const char* column) const {
  static const Value kNull;
  const QLatin1StringView name(column);
  const int count = row_.size();
  for (int k = 0; k < count; ++k) {
    // The index wraps around, so a column read out of order is still found. With columns a, b, c
    // and next_ at 2, asking for a checks c first, then a.
    const int i = (next_ + k) % count;
    if (row_.columnName(i) == name) {
      next_ = i + 1;
      return row_.value(i);
    }
  }
  // An absent column returns one shared null value, so optional readers give their fallback and
  // required readers fail.
  return kNull;
}

void RowReader::fail(const char* column) const {
  throw FormatError(QStringLiteral("Kayıt okunamadı: %1.%2 alanı eksik ya da geçersiz")
                        .arg(QString::fromLatin1(table_), QString::fromLatin1(column)));
}

QString RowReader::requiredText(const char* column) const {
  if (auto text = value(column).text()) return *text;
  fail(column);
}

double RowReader::requiredDouble(const char* column) const {
  if (auto number = value(column).number()) return *number;
  fail(column);
}

LocalDateTime RowReader::requiredDateTime(const char* column) const {
  if (auto text = value(column).text()) {
    if (auto parsed = LocalDateTime::tryParse(*text)) return *parsed;
  }
  fail(column);
}

QString RowReader::text(const char* column, const QString& fallback) const {
  return optionalText(column).value_or(fallback);
}

std::optional<QString> RowReader::optionalText(const char* column) const {
  const Value& v = value(column);
  // Null is allowed here, but a non-null value for which text() gives nothing fails rather than
  // reading as empty.
  if (v.isNull()) return std::nullopt;
  if (auto text = v.text()) return text;
  fail(column);
}

double RowReader::number(const char* column, double fallback) const {
  return optionalDouble(column).value_or(fallback);
}

std::optional<double> RowReader::optionalDouble(const char* column) const {
  const Value& v = value(column);
  if (v.isNull()) return std::nullopt;
  if (auto number = v.number()) return number;
  fail(column);
}

long long RowReader::integer(const char* column, long long fallback) const {
  const Value& v = value(column);
  if (v.isNull()) return fallback;
  // A non-null value that is not a number fails instead of falling back.
  if (v.isNumber()) return v.toInt();
  fail(column);
}

std::optional<LocalDateTime> RowReader::optionalDateTime(const char* column) const {
  const Value& v = value(column);
  if (v.isNull()) return std::nullopt;
  if (auto text = v.text()) {
    if (auto parsed = LocalDateTime::tryParse(*text)) return parsed;
  }
  fail(column);
}

bool RowReader::flag(const char* column) const {
  // flag never fails: any value whose integer() is not 1 reads as false.
  return value(column).integer() == 1LL;
}

}  // namespace plivan
