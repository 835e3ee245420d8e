/*
 * Formats a build volume as its three sizes joined by " × " with a trailing " mm".
 */
#include "core/catalog/printer_build_volume.h"

#include <array>
#include <charconv>
#include <cmath>

namespace plivan {

namespace {

QString shortest(double value) {
  // Whole values below 1e15 print as integers, so 256.0 gives "256"; the bound keeps the long long
  // cast in range.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return QString::number(static_cast<long long>(value));
  }
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  // to_chars writes the shortest round-trip form with no terminator, so the length comes from
  // result.ptr; 220.5 gives "220.5".
  return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data()));
}

}  // namespace

QString PrinterBuildVolume::description() const {
  const QString separator = QStringLiteral(" × ");
  return shortest(x) + separator + shortest(y) + separator + shortest(z) + QStringLiteral(" mm");
}

}  // namespace plivan
