/*
 * Builds a filament line only when neither the gram weight nor the price per kilogram is negative;
 * zero passes, and a negative value throws ArgumentError naming it.
 */
#include "core/calculation/filament_usage.h"

#include "base/errors.h"

namespace plivan {

FilamentUsage FilamentUsage::create(const Decimal& weightGrams, const Decimal& pricePerKg) {
  if (weightGrams.sign() < 0) {
    throw ArgumentError(QStringLiteral("Filament ağırlığı negatif olamaz: ") + weightGrams.toString());
  }
  if (pricePerKg.sign() < 0) {
    throw ArgumentError(QStringLiteral("Filament kg fiyatı negatif olamaz: ") + pricePerKg.toString());
  }
  return FilamentUsage{weightGrams, pricePerKg};
}

}  // namespace plivan
