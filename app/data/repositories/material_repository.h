#pragma once

#include "data/database/app_database.h"
#include "data/models/material_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class MaterialRepository {
 public:
  explicit MaterialRepository(SqliteDatabase& database = AppDatabase::instance().database())
      : database_(database) {}

  // Ordered by created_at DESC, no filter.
  std::vector<MaterialEntity> getAll();
  // Inserts or replaces the whole row (new and edited records alike).
  void insert(const MaterialEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
