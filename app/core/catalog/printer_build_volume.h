#pragma once

#include <QString>

namespace plivan {

// The printable box of a printer in millimetres.
struct PrinterBuildVolume {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  // "256 × 256 × 256 mm"; values with a fraction in their shortest form ("220.5").
  QString description() const;
  QString toString() const { return description(); }
  bool operator==(const PrinterBuildVolume&) const = default;
};

}  // namespace plivan
