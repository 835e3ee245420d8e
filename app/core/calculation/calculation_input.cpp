/*
 * Adds up the grams of every filament line, starting from a default-constructed Decimal.
 */
#include "core/calculation/calculation_input.h"

namespace plivan {

Decimal CalculationInput::totalFilamentWeightGrams() const {
  Decimal total;
  for (const FilamentUsage& line : filaments) {
    total += line.weightGrams;
  }
  return total;
}

}  // namespace plivan
