/*
 * Keeps the parsed percentage as a ratio, even when isVat is false.
 */
#include "core/calculation/tax_settings.h"

namespace plivan {

TaxSettings TaxSettings::fromPercentage(const MoneyUtils::AnyValue& percent, bool isVat) {
  return TaxSettings{isVat, MoneyUtils::parseDecimal(percent).percentToRatio()};
}

}  // namespace plivan
