#pragma once

#include "base/money/decimal.h"
#include "base/money/money_utils.h"

#include <QString>

namespace plivan {

// The share of prints that fail and must be repeated. The buffer divides the cost by
// (1 - ratio): 20 % turns 100 TL into 125 TL.
struct FailureRate {
  Decimal ratio;

  static FailureRate fromRatio(const Decimal& ratio);
  static FailureRate fromPercentage(const MoneyUtils::AnyValue& percent);

  Decimal percentage() const;
  Decimal applyTo(const Decimal& amount) const;
  QString toString() const;
};

}  // namespace plivan
