/*
 * Holds one of five alternatives in a variant whose order (none, integer, real, text, bytes)
 * matches the Type enum, which lets type() be the variant index. The to* readers convert between
 * the two number classes and otherwise return the fallback; the optional readers return nothing
 * for another class.
 */
#include "data/database/value.h"

#include <cmath>

namespace plivan {

Value Value::blob(QByteArray bytes) {
  Value v;
  v.data_ = std::move(bytes);
  return v;
}

long long Value::toInt(long long fallback) const {
  if (const auto* i = std::get_if<long long>(&data_)) return *i;
  if (const auto* d = std::get_if<double>(&data_)) {
    // Reals are truncated toward zero (2.9 gives 2, -2.9 gives -2); infinity and NaN give the
    // fallback.
    return std::isfinite(*d) ? static_cast<long long>(*d) : fallback;
  }
  return fallback;
}

double Value::toDouble(double fallback) const {
  return number().value_or(fallback);
}

QString Value::toText(const QString& fallback) const {
  return text().value_or(fallback);
}

QByteArray Value::toBlob() const {
  if (const auto* b = std::get_if<QByteArray>(&data_)) return *b;
  // Text read as a blob becomes its UTF-8 bytes; numbers and NULL give an empty array.
  if (const auto* s = std::get_if<QString>(&data_)) return s->toUtf8();
  return {};
}

std::optional<long long> Value::integer() const {
  if (const auto* i = std::get_if<long long>(&data_)) return *i;
  return std::nullopt;
}

std::optional<double> Value::number() const {
  // An integer is widened to double, so 7 comes back as 7.0.
  if (const auto* i = std::get_if<long long>(&data_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  return std::nullopt;
}

std::optional<QString> Value::text() const {
  if (const auto* s = std::get_if<QString>(&data_)) return *s;
  return std::nullopt;
}

}  // namespace plivan
