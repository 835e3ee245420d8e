#pragma once

#include "data/database/app_database.h"
#include "data/models/hardware_preset_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class HardwarePresetRepository {
 public:
  explicit HardwarePresetRepository(SqliteDatabase& database = AppDatabase::instance().database())
      : database_(database) {}

  // Ordered by category ASC, name ASC, no filter.
  std::vector<HardwarePresetEntity> getAll();
  // Inserts or replaces the whole row (new and edited records alike).
  void insert(const HardwarePresetEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
