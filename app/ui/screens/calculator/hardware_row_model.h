#pragma once

#include <QString>

namespace plivan {

// One line of extra hardware (screws, magnets) as typed.
struct HardwareRowModel {
  QString name;
  QString quantityText;
  QString unitPriceText;
};

}  // namespace plivan
