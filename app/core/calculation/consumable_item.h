#pragma once

#include "base/money/decimal.h"

#include <QString>

namespace plivan {

// A wear part (nozzle, build plate) whose price is spread over its lifetime. The calculator
// passes none yet, so the engine prices consumables at 0.
struct ConsumableItem {
  QString name;
  Decimal price;
  Decimal lifetimeHours;
};

}  // namespace plivan
