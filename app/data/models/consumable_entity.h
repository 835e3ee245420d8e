#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

// A wear part (nozzle, build plate) with its life in print hours.
struct ConsumableEntity {
  QString id;
  QString name;
  double price = 0.0;
  double lifespanHours = 0.0;
  std::optional<QString> printerId;
  double usedHours = 0.0;
  std::optional<double> warningThresholdHours;
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;

  // Never below 0, also when the part is used beyond its life.
  double remainingHours() const { return lifespanHours - usedHours > 0.0 ? lifespanHours - usedHours : 0.0; }

  static ConsumableEntity fromMap(const Row& row);
  Row toMap() const;
};

}  // namespace plivan
