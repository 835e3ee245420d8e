#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/hardware_preset_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class HardwarePresetRepository {
 public:
  HardwarePresetRepository(SqliteDatabase& database, const Clock& clock)
      : database_(database), clock_(clock) {}

  // Ordered by category ASC, name ASC, no filter.
  std::vector<HardwarePresetEntity> getAll();
  // Inserts or replaces the whole row (new and edited records alike).
  void insert(const HardwarePresetEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
