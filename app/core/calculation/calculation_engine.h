#pragma once

#include "core/calculation/calculation_input.h"
#include "core/calculation/calculation_result.h"

namespace plivan {

// Turns one input into one result: the cost items, the failure-risk buffer and the selling
// price that reaches the target margin or markup after VAT and marketplace commission. Exact
// fractions throughout; values are rounded to kuruş (or 1 place) only where noted, and every
// later step uses the rounded value.
class CalculationEngine {
 public:
  // Fails with an ArgumentError carrying the validator's first message, or an UnsupportedError
  // for a calculation mode the engine does not know.
  static CalculationResult calculate(const CalculationInput& input);

 private:
  static CostBreakdown costBreakdown(const CalculationInput& input);
  static void nameHighestCostItem(CostBreakdown& breakdown);
  static Decimal netPrice(const CalculationInput& input, const Decimal& riskCost);
};

}  // namespace plivan
