#pragma once

#include "base/money/decimal.h"

#include <optional>

namespace plivan {

// π × 0.875²: the cross-section in mm² of a 1.75 mm filament, as the .gx reader writes it.
inline constexpr double kFilamentCrossSectionMm2 = 2.405281875404685;
// The density assumed for every length-to-weight estimate, g/cm³.
inline constexpr double kAssumedDensity = 1.24;

// A finite double written with `places` fixed decimals and read back exactly.
std::optional<Decimal> fixedDecimal(double value, int places);

}  // namespace plivan
