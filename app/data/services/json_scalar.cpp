/*
 * Maps a parsed JSON scalar onto the database Value by switching on the JSON kind; lists, objects
 * and discarded parses fall to the default and yield nothing.
 */
#include "data/services/json_scalar.h"

#include <QByteArray>
#include <QString>

#include <climits>
#include <string>

namespace plivan {

std::optional<Value> jsonScalarToValue(const nlohmann::ordered_json& json) {
  using Json = nlohmann::ordered_json;
  switch (json.type()) {
    case Json::value_t::null:
      return Value();
    case Json::value_t::boolean:
      return Value(json.get<bool>());
    case Json::value_t::number_integer:
      return Value(json.get<long long>());
    case Json::value_t::number_unsigned: {
      const auto number = json.get<unsigned long long>();
      // Example: 9223372036854775807 fits and stays an integer, while 18446744073709551615 exceeds
      // LLONG_MAX and becomes a double, losing its exact digits.
      if (number <= static_cast<unsigned long long>(LLONG_MAX)) return Value(static_cast<long long>(number));
      return Value(static_cast<double>(number));
    }
    case Json::value_t::number_float:
      return Value(json.get<double>());
    case Json::value_t::string:
      return Value(QString::fromStdString(json.get_ref<const std::string&>()));
    default:
      return std::nullopt;
  }
}

}  // namespace plivan
