/*
 * Exact decimal arithmetic on GMP integers: a value is unscaled × 10^-scale, with the scale kept
 * non-negative by the constructor. Sums, differences and comparisons first bring both sides to the
 * larger scale with powerOfTen. Products add the scales. Text output strips trailing zeros or
 * rounds to a fixed number of places.
 */
#include "base/money/decimal.h"

#include "base/errors.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace plivan {

namespace {

// Exponents beyond this would build numbers of thousands of digits from a few typed characters.
constexpr int kMaxExponent = 4000;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Writes |value| / 10^scale with exactly `scale` decimals after a point.
std::string plainText(const mpz_class& value, int scale) {
  // Left-pads with zeros so a point can be placed. For value 5 and scale 3, "5" becomes "0005",
  // then "0.005".
  std::string digits = mpz_class(abs(value)).get_str();
  if (scale > 0) {
    if (static_cast<int>(digits.size()) <= scale) {
      digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
  }
  if (sgn(value) < 0) {
    digits.insert(0, 1, '-');
  }
  return digits;
}

}  // namespace

const mpz_class& powerOfTen(int exponent) {
  // Built once on first use; covers exponents 0 to 63.
  static const std::array<mpz_class, 64> cache = [] {
    std::array<mpz_class, 64> powers;
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i) {
      powers[i] = powers[i - 1] * 10;
    }
    return powers;
  }();
  if (exponent >= 0 && exponent < static_cast<int>(cache.size())) {
    return cache[static_cast<size_t>(exponent)];
  }
  // Larger exponents share one value per thread. The reference is good only until the next such
  // call on that thread, so use it within the expression that asked for it.
  thread_local mpz_class large;
  mpz_ui_pow_ui(large.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
  return large;
}

// A negative scale is folded into the unscaled value, so scale_ is never negative: (12, -2)
// becomes (1200, 0).
Decimal::Decimal(mpz_class unscaled, int scale) : unscaled_(std::move(unscaled)), scale_(scale) {
  if (scale_ < 0) {
    unscaled_ *= powerOfTen(-scale_);
    scale_ = 0;
  }
}

Decimal Decimal::fromInteger(long long value) {
  return Decimal(bigInteger(value), 0);
}

std::optional<Decimal> Decimal::tryParse(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string digits;
  while (pos < text.size() && isDigit(text[pos])) {
    digits.push_back(text[pos++]);
  }
  int fractionDigits = 0;
  // Digits after the point join the same digit string; ".5" and "5." are both accepted.
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && isDigit(text[pos])) {
      digits.push_back(text[pos++]);
      ++fractionDigits;
    }
  }
  // Rejects "", "-" and "." alone.
  if (digits.empty()) {
    return std::nullopt;
  }
  long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    const size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
      ++pos;
    }
    // An "e" with no digits after it, as in "1e", gives nothing.
    if (pos == start) {
      return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + pos, exponent);
    // Checked before the sign is applied, so both signs are limited to 4000.
    if (error != std::errc() || exponent > kMaxExponent) {
      return std::nullopt;
    }
    (void)end;
    if (negativeExponent) {
      exponent = -exponent;
    }
  }
  if (pos != text.size()) {
    return std::nullopt;
  }
  mpz_class unscaled(digits, 10);
  if (negative) {
    unscaled = -unscaled;
  }
  // "1.25e2" gives digits 125 with 2 fraction digits and exponent 2, so scale 0 and the value 125.
  return Decimal(std::move(unscaled), fractionDigits - static_cast<int>(exponent));
}

Decimal Decimal::parse(std::string_view text) {
  if (auto value = tryParse(text)) {
    return *std::move(value);
  }
  throw FormatError(QStringLiteral("Geçersiz sayı: ") +
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// 1.50 is 150/100, which the Fraction constructor reduces to 3/2.
Fraction Decimal::toFraction() const {
  if (scale_ == 0) {
    return Fraction(mpq_class(unscaled_));
  }
  return Fraction(mpq_class(unscaled_, powerOfTen(scale_)));
}

double Decimal::toDouble() const {
  // from_chars rounds correctly to nearest and ignores the locale (Qt sets it from the
  // environment, and a Turkish LC_NUMERIC expects a comma); GMP's own conversions truncate.
  const std::string text = toStdString();
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double, or too close to 0: the nearest double is infinity or 0.
    const bool huge = mpz_sizeinbase(unscaled_.get_mpz_t(), 10) > static_cast<size_t>(scale_);
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return sign() < 0 ? -value : value;
  }
  return value;
}

Decimal Decimal::operator+(const Decimal& other) const {
  if (scale_ == other.scale_) {
    return Decimal(mpz_class(unscaled_ + other.unscaled_), scale_);
  }
  // 1.5 (15, scale 1) plus 0.25 (25, scale 2) becomes 15 × 10 + 25 = 175 at scale 2, which is
  // 1.75.
  if (scale_ < other.scale_) {
    return Decimal(mpz_class(unscaled_ * powerOfTen(other.scale_ - scale_) + other.unscaled_), other.scale_);
  }
  return Decimal(mpz_class(unscaled_ + other.unscaled_ * powerOfTen(scale_ - other.scale_)), scale_);
}

Decimal Decimal::operator-(const Decimal& other) const {
  return *this + (-other);
}

Decimal Decimal::operator*(const Decimal& other) const {
  return Decimal(mpz_class(unscaled_ * other.unscaled_), scale_ + other.scale_);
}

Decimal Decimal::operator-() const {
  return Decimal(mpz_class(-unscaled_), scale_);
}

Decimal& Decimal::operator+=(const Decimal& other) {
  *this = *this + other;
  return *this;
}

// Compares by value, so 1.50 equals 1.5 although their unscaled values differ.
bool Decimal::operator==(const Decimal& other) const {
  return (*this <=> other) == std::strong_ordering::equal;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  int c = 0;
  if (scale_ == other.scale_) {
    c = cmp(unscaled_, other.unscaled_);
  } else if (scale_ < other.scale_) {
    c = cmp(mpz_class(unscaled_ * powerOfTen(other.scale_ - scale_)), other.unscaled_);
  } else {
    c = cmp(unscaled_, mpz_class(other.unscaled_ * powerOfTen(scale_ - other.scale_)));
  }
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::string Decimal::toStdString() const {
  mpz_class value = unscaled_;
  int scale = scale_;
  // Trailing zeros are dropped only from the fraction: 2500 at scale 3 becomes 25 at scale 1,
  // which is "2.5". 1000 at scale 0 stays "1000".
  while (scale > 0 && mpz_divisible_ui_p(value.get_mpz_t(), 10) != 0) {
    mpz_divexact_ui(value.get_mpz_t(), value.get_mpz_t(), 10);
    --scale;
  }
  return plainText(value, scale);
}

std::string Decimal::toFixed(int places) const {
  // Fewer decimals than asked are padded: 1.5 to 2 places is 150 at scale 2, which is "1.50".
  if (scale_ <= places) {
    return plainText(mpz_class(unscaled_ * powerOfTen(places - scale_)), places);
  }
  // Half away from zero: (2|n| + d) / 2d, truncated, with the sign put back.
  const mpz_class& divisor = powerOfTen(scale_ - places);
  // 12.345 to 2 places: divisor 10, (24690 + 10) / 20 = 1235, which is "12.35". The negative value
  // gives "-12.35".
  mpz_class magnitude = (2 * abs(unscaled_) + divisor) / (2 * divisor);
  if (sgn(unscaled_) < 0) {
    magnitude = -magnitude;
  }
  return plainText(magnitude, places);
}

}  // namespace plivan
