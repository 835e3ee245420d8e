#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/spool_entity.h"
#include "data/models/spool_status.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

class SpoolRepository {
 public:
  SpoolRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // Newest first; archived spools only when asked for.
  std::vector<SpoolEntity> getAll(bool includeArchived);
  // Newest first; archived spools left out, finished ones kept.
  std::vector<SpoolEntity> getByMaterialId(const QString& materialId);
  std::optional<SpoolEntity> getById(const QString& id);
  void insert(const SpoolEntity& entity);
  // Writes every column as the entity holds it, times and sync fields included.
  void update(const SpoolEntity& entity);
  void setStatus(const QString& id, SpoolStatus status);
  void archive(const QString& id) { setStatus(id, SpoolStatus::archived); }
  void unarchive(const QString& id) { setStatus(id, SpoolStatus::active); }
  void finish(const QString& id) { setStatus(id, SpoolStatus::finished); }

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
