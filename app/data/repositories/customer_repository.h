#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/customer_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

class CustomerRepository {
 public:
  CustomerRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // By name; archived customers only when asked for.
  std::vector<CustomerEntity> getAll(bool includeArchived);
  // Name, phone, e-mail or notes containing the text ("%" and "_" act as wildcards).
  std::vector<CustomerEntity> search(const QString& text, bool includeArchived);
  std::optional<CustomerEntity> getById(const QString& id);
  void insert(const CustomerEntity& entity);
  void update(const CustomerEntity& entity);
  void archive(const QString& id);
  void unarchive(const QString& id);

 private:
  void setStatus(const QString& id, const QString& status);

  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
