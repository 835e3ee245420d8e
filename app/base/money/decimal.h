#pragma once

#include "base/money/fraction.h"

#include <QString>

#include <gmpxx.h>

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace plivan {

// An exact decimal number of any size: unscaled × 10^-scale. Adding, subtracting and
// multiplying are exact; dividing goes through Fraction and an explicit rounding.
class Decimal {
 public:
  Decimal() = default;
  Decimal(mpz_class unscaled, int scale);
  static Decimal fromInteger(long long value);

  // Reads plain decimal text: optional sign, digits, optional fraction after a point, optional
  // exponent ("-12.50", ".5", "1e3"). Anything else, or text without a digit, gives nothing.
  static std::optional<Decimal> tryParse(std::string_view text);
  // As tryParse, but fails with a FormatError.
  static Decimal parse(std::string_view text);

  const mpz_class& unscaled() const { return unscaled_; }
  int scale() const { return scale_; }
  int sign() const { return sgn(unscaled_); }
  bool isZero() const { return sign() == 0; }

  Fraction toFraction() const;
  // The double nearest to this value.
  double toDouble() const;

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  Decimal operator-() const;
  Decimal& operator+=(const Decimal& other);
  // Exactly this value divided by 100: a typed percentage becomes a ratio.
  Decimal percentToRatio() const { return Decimal(unscaled_, scale_ + 2); }

  bool operator==(const Decimal& other) const;
  std::strong_ordering operator<=>(const Decimal& other) const;

  // Shortest exact text with a point: "-2.5", "1000", "0.001"; never an exponent.
  std::string toStdString() const;
  QString toString() const { return QString::fromStdString(toStdString()); }
  // Plain text with exactly `places` decimals, rounded half away from zero: "1234.50".
  std::string toFixed(int places) const;

 private:
  mpz_class unscaled_;
  int scale_ = 0;
};

// Exact powers of ten, cached for the small exponents the program uses all the time.
const mpz_class& powerOfTen(int exponent);

}  // namespace plivan
