/*
 * Factories for the two pricing modes: each parses the percent through MoneyUtils, turns it into a
 * ratio with percentToRatio and returns an immutable shared mode.
 */
#include "core/calculation/calculation_mode.h"

namespace plivan {

std::shared_ptr<const CalculationMode> CalculationMode::reverseMargin(const MoneyUtils::AnyValue& percent) {
  return std::make_shared<const ReverseMarginMode>(MoneyUtils::parseDecimal(percent).percentToRatio());
}

std::shared_ptr<const CalculationMode> CalculationMode::reverseMarkup(const MoneyUtils::AnyValue& percent) {
  return std::make_shared<const ReverseMarkupMode>(MoneyUtils::parseDecimal(percent).percentToRatio());
}

}  // namespace plivan
