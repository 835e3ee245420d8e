/*
 * Turns a double into an exact Decimal by writing it with fixed places and parsing that text back.
 * Non-finite values and failed conversions give nothing.
 */
#include "core/file_import/parsers/fixed_decimal.h"

#include <charconv>
#include <cmath>

namespace plivan {

std::optional<Decimal> fixedDecimal(double value, int places) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  if (error != std::errc()) return std::nullopt;
  return Decimal::tryParse(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

}  // namespace plivan
