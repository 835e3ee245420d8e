#pragma once

#include "base/money/decimal.h"
#include "base/money/money_utils.h"

#include <vector>

namespace plivan::money {

// Stored money values are doubles; their arithmetic goes through exact decimals taken from the
// shortest text of each double, so 10.005 × 3 rounds to 30.02 and not to 30.01.
inline Decimal exact(double value) {
  return MoneyUtils::parseDecimal(value);
}
inline double rounded(const Decimal& value) {
  return MoneyUtils::roundDecimal(value).toDouble();
}
inline double roundedProduct(double unit, long long quantity) {
  return rounded(exact(unit) * Decimal::fromInteger(quantity));
}

}  // namespace plivan::money
