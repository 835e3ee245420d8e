/*
 * Builds a hardware line only when quantity and unit price are both non-negative; zero passes, the
 * name is not checked, and a failure throws ArgumentError quoting the value.
 */
#include "core/calculation/hardware_item.h"

#include "base/errors.h"

namespace plivan {

HardwareItem HardwareItem::create(const QString& name, const Decimal& quantity, const Decimal& unitPrice) {
  if (quantity.sign() < 0) {
    throw ArgumentError(QStringLiteral("Donanım adedi negatif olamaz: ") + quantity.toString());
  }
  if (unitPrice.sign() < 0) {
    throw ArgumentError(QStringLiteral("Donanım birim fiyatı negatif olamaz: ") + unitPrice.toString());
  }
  return HardwareItem{name, quantity, unitPrice};
}

}  // namespace plivan
