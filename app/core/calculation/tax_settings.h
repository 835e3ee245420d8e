#pragma once

#include "base/money/decimal.h"
#include "base/money/money_utils.h"

namespace plivan {

// Value-added tax (KDV) on the selling price.
struct TaxSettings {
  bool isVat = false;
  Decimal vatRate;

  static TaxSettings fromPercentage(const MoneyUtils::AnyValue& percent, bool isVat);
  Decimal effectiveRate() const { return isVat ? vatRate : Decimal(); }
};

}  // namespace plivan
