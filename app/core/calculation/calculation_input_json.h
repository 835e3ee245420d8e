#pragma once

#include "core/calculation/calculation_input.h"

#include <nlohmann/json.hpp>

namespace plivan {

// Reads a calculation input from JSON (the form scripts hand to `plivan-cli calc`). Every number
// may be a JSON number or a text, both read like a typed field ("3,5" works). Fails with an
// ArgumentError: the value types' own messages for refused values, a clear Turkish message for
// a missing key or a value of the wrong kind.
class CalculationInputJson {
 public:
  static CalculationInput fromJson(const nlohmann::ordered_json& json);
};

}  // namespace plivan
