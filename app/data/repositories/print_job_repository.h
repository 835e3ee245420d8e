/*
 * Declares the print job store over a database and a clock that it keeps by reference, so both
 * must outlive it; the clock supplies the change time that insert stamps on every written row.
 */
#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/print_job_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

class PrintJobRepository {
 public:
  PrintJobRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // Newest first, no filter.
  std::vector<PrintJobEntity> getAll();
  std::optional<PrintJobEntity> getById(const QString& id);
  void insert(const PrintJobEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
