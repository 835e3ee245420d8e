#pragma once

#include "base/money/decimal.h"
#include "base/money/fraction.h"

#include <QString>

#include <variant>

namespace plivan {

// The one place where user text and stored numbers become exact money values, and where
// amounts, plain numbers and percentages are written in Turkish notation. Nothing here throws.
class MoneyUtils {
 public:
  // A value of any kind that a field, a column or a caller may hand over; monostate is "absent".
  using AnyValue = std::variant<std::monostate, Decimal, long long, double, QString>;

  static Decimal parseDecimal(const AnyValue& value);
  static double parseDouble(const AnyValue& value, double fallback = 0);
  // Half away from zero, never a negative zero.
  static Decimal roundHalfUp(const Fraction& value, int places);
  static Decimal roundDecimal(const Decimal& value);
  // "1.234,56 TL"
  static QString formatTL(const Decimal& value);
  // "1234,56": fixed decimals on the double's exact binary value, ties away from zero.
  static QString formatNumber(const AnyValue& value, int decimals = 2);
  // "%12,5"
  static QString formatPercent(const AnyValue& value);

 private:
  static QString normalizedNumberText(const QString& text);
};

}  // namespace plivan
