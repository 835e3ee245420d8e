#pragma once

#include "base/money/decimal.h"

namespace plivan {

// One filament line of a job. create() refuses negative values; the plain aggregate exists so
// that the validator can also be shown a line that did not come through create().
struct FilamentUsage {
  Decimal weightGrams;
  Decimal pricePerKg;

  static FilamentUsage create(const Decimal& weightGrams, const Decimal& pricePerKg);
};

}  // namespace plivan
