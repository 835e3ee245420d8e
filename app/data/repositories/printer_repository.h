#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/printer_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class PrinterRepository {
 public:
  PrinterRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // Ordered by created_at DESC, no filter.
  std::vector<PrinterEntity> getAll();
  // Inserts or replaces the whole row (new and edited records alike).
  void insert(const PrinterEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
