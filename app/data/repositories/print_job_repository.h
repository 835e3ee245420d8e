#pragma once

#include "data/database/app_database.h"
#include "data/models/print_job_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

class PrintJobRepository {
 public:
  explicit PrintJobRepository(SqliteDatabase& database = AppDatabase::instance().database())
      : database_(database) {}

  // Newest first, no filter.
  std::vector<PrintJobEntity> getAll();
  std::optional<PrintJobEntity> getById(const QString& id);
  void insert(const PrintJobEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
