#pragma once

#include <gmpxx.h>

#include <compare>
#include <string>
#include <utility>

namespace plivan {

// A GMP integer of any long long, also where long is 32 bits wide.
mpz_class bigInteger(long long value);

// An exact rational number, always reduced with a positive denominator. The cost engine
// multiplies and divides only on these, so nothing is lost before an explicit rounding.
class Fraction {
 public:
  Fraction() = default;
  explicit Fraction(mpq_class value);
  Fraction(long long numerator, long long denominator);
  static Fraction fromInteger(long long value);
  // The exact binary value of a finite double (0.1 is not one tenth here).
  static Fraction fromDouble(double value);

  const mpq_class& value() const { return value_; }
  mpz_class numerator() const { return value_.get_num(); }
  mpz_class denominator() const { return value_.get_den(); }
  int sign() const { return sgn(value_); }
  bool isZero() const { return sign() == 0; }

  Fraction operator+(const Fraction& other) const;
  Fraction operator-(const Fraction& other) const;
  Fraction operator*(const Fraction& other) const;
  // Fails with an ArgumentError when other is zero.
  Fraction operator/(const Fraction& other) const;
  Fraction operator-() const;

  bool operator==(const Fraction& other) const { return value_ == other.value_; }
  std::strong_ordering operator<=>(const Fraction& other) const;

  // "n/d", or "n" for an integer.
  std::string toString() const;

 private:
  struct Canonical {};
  // For results of GMP's rational arithmetic, which are already reduced.
  Fraction(mpq_class value, Canonical) : value_(std::move(value)) {}
  mpq_class value_;
};

}  // namespace plivan
