#pragma once

#include "core/calculation/calculation_input.h"
#include "core/calculation/validation_result.h"

namespace plivan {

// Checks a whole input before the engine divides or multiplies anything and collects every
// problem as a message for the user. Never fails itself.
class CalculationValidator {
 public:
  static ValidationResult validate(const CalculationInput& input);
  // The commission share per unit of net price: the effective rate, scaled by (1 + VAT) when the
  // marketplace charges on the VAT-included price.
  static Fraction commissionFactor(const CalculationInput& input);

 private:
  static void checkValues(const CalculationInput& input, QStringList& errors);
  static void checkMode(const CalculationInput& input, QStringList& errors);
};

}  // namespace plivan
