#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"
#include "data/models/stock_movement_type.h"

#include <QString>

#include <optional>

namespace plivan {

// One signed entry of a spool's ledger; the ledger only grows.
struct StockMovementEntity {
  QString id;
  QString spoolId;
  StockMovementType type = StockMovementType::manual;
  double grams = 0.0;
  std::optional<QString> printJobId;
  std::optional<QString> notes;
  LocalDateTime createdAt;
  LocalDateTime updatedAt;
  long long guncellemeZamani = 0;
  long long silindi = 0;
  QString cihazId;

  static StockMovementEntity fromMap(const Row& row);
  Row toMap() const;
};

}  // namespace plivan
