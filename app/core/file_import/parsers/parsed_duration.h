#pragma once

#include "base/money/decimal.h"

namespace plivan {

// A print time read from text: whole seconds, and hours exact or cut to 4 places.
struct ParsedDuration {
  long long seconds = 0;
  Decimal hours;

  static ParsedDuration fromSeconds(long long seconds);
};

}  // namespace plivan
