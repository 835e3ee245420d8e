/*
 * Exact rationals on GMP's mpq_class, kept reduced with a positive denominator. Public
 * constructors canonicalize their input. The arithmetic operators skip that step through the
 * Canonical tag, because GMP's results are already reduced.
 */
#include "base/money/fraction.h"

#include "base/errors.h"

#include <climits>
#include <utility>

namespace plivan {

mpz_class bigInteger(long long value) {
  // Where long is 64 bits every value takes this path. Where it is 32 bits, larger values go
  // through their decimal text.
  if (value >= LONG_MIN && value <= LONG_MAX) {
    return mpz_class(static_cast<long>(value));
  }
  return mpz_class(std::to_string(value));
}

Fraction::Fraction(mpq_class value) : value_(std::move(value)) {
  // Reduces and fixes the sign, for example 2/-4 becomes -1/2.
  value_.canonicalize();
}

Fraction::Fraction(long long numerator, long long denominator) {
  if (denominator == 0) {
    // A zero denominator is refused before GMP could see it.
    throw ArgumentError(QStringLiteral("Sıfıra bölme."));
  }
  value_ = mpq_class(bigInteger(numerator), bigInteger(denominator));
  value_.canonicalize();
}

Fraction Fraction::fromInteger(long long value) {
  return Fraction(value, 1);
}

Fraction Fraction::fromDouble(double value) {
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), value);  // exact for every finite double
  return Fraction(std::move(q));
}

Fraction Fraction::operator+(const Fraction& other) const {
  return Fraction(mpq_class(value_ + other.value_), Canonical{});
}

Fraction Fraction::operator-(const Fraction& other) const {
  return Fraction(mpq_class(value_ - other.value_), Canonical{});
}

Fraction Fraction::operator*(const Fraction& other) const {
  return Fraction(mpq_class(value_ * other.value_), Canonical{});
}

// Division by zero throws an ArgumentError instead of reaching GMP.
Fraction Fraction::operator/(const Fraction& other) const {
  if (other.isZero()) {
    throw ArgumentError(QStringLiteral("Sıfıra bölme."));
  }
  return Fraction(mpq_class(value_ / other.value_), Canonical{});
}

Fraction Fraction::operator-() const {
  return Fraction(mpq_class(-value_), Canonical{});
}

std::strong_ordering Fraction::operator<=>(const Fraction& other) const {
  const int c = cmp(value_, other.value_);
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

// GMP writes "-1/2" for a fraction and plain "3" when the denominator is 1.
std::string Fraction::toString() const {
  return value_.get_str();
}

}  // namespace plivan
