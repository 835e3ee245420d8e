#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/material_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class MaterialRepository {
 public:
  MaterialRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // Ordered by created_at DESC, no filter.
  std::vector<MaterialEntity> getAll();
  // Inserts or replaces the whole row (new and edited records alike).
  void insert(const MaterialEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
