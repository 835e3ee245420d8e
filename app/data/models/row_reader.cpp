#include "data/models/row_reader.h"

#include "core/errors.h"

namespace plivan {

const Value& RowReader::value(const char* column) const {
  return row_.value(QString::fromLatin1(column));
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
  return value(column).integer() == 1LL;
}

}  // namespace plivan
