#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

// A piece of hardware (screw, magnet, insert) with its unit price.
struct HardwarePresetEntity {
  QString id;
  QString name;
  double unitPrice = 0.0;
  QString category = QStringLiteral("Genel");
  std::optional<QString> notes;
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;

  static HardwarePresetEntity fromMap(const Row& row);
  Row toMap() const;
};

}  // namespace plivan
