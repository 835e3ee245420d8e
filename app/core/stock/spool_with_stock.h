#pragma once

#include "data/models/spool_entity.h"

namespace plivan {

struct SpoolWithStock {
  SpoolEntity spool;
  double remainingGrams = 0.0;

  // Only an active spool can be low; reaching the threshold exactly counts as low.
  bool isLowStock() const {
    return spool.status == SpoolStatus::active && remainingGrams <= spool.lowStockThresholdGrams;
  }
};

}  // namespace plivan
