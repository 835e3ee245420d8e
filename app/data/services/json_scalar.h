#pragma once

#include "data/database/value.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan {

// A stored column's value from its JSON form: null, booleans (as 0/1), integers (an unsigned one
// beyond the signed range becomes a real), reals and strings. Nothing for a list, an object or a
// failed parse: no column holds those, and each reader refuses them in its own words.
std::optional<Value> jsonScalarToValue(const nlohmann::ordered_json& json);

}  // namespace plivan
