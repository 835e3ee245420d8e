#pragma once

#include "base/time/local_date_time.h"

#include <QString>

#include <optional>

namespace plivan {

// What the spool form hands back: blank optional fields are none, unreadable numbers their
// defaults (1000 g, 100 g).
struct SpoolFormValues {
  QString materialId;
  std::optional<QString> label;
  double initialWeightGrams = 1000.0;
  std::optional<double> spoolEmptyWeightGrams;
  std::optional<double> purchasePrice;
  std::optional<LocalDateTime> purchaseDate;
  double lowStockThresholdGrams = 100.0;
  std::optional<QString> notes;
};

}  // namespace plivan
