#pragma once

#include "base/money/decimal.h"

#include <QString>

namespace plivan {

// Extra hardware built into the part (screws, magnets). create() refuses negative values.
struct HardwareItem {
  QString name;
  Decimal quantity;
  Decimal unitPrice;

  static HardwareItem create(const QString& name, const Decimal& quantity, const Decimal& unitPrice);
};

}  // namespace plivan
