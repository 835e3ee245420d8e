#pragma once

#include "server/storage/sql_value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plivan::server {

enum class SqlDialect { sqlite, postgres };

// The statements of one transaction. Parameters are written $1, $2, ... in both dialects.
class SqlSession {
 public:
  virtual ~SqlSession() = default;
  virtual SqlRows query(std::string_view sql, const SqlParams& params = {}) = 0;
  // Returns the number of rows the statement changed.
  virtual std::int64_t execute(std::string_view sql, const SqlParams& params = {}) = 0;
  // Several statements without parameters (schema steps).
  virtual void executeScript(std::string_view sql) = 0;
};

// One schema step of one service; the text for the store's dialect is run once, in order.
struct SqlMigration {
  int version = 0;
  std::string sqlite;
  std::string postgres;
};

// The server's database. Holds no state of the services: everything lives in the database, so
// several server processes can share one PostgreSQL.
class SqlStore {
 public:
  virtual ~SqlStore() = default;
  virtual SqlDialect dialect() const = 0;

  // Runs work in one transaction: committed when it returns, rolled back when it throws (the
  // exception passes on). A store may run work again after a serialisation failure, so work must
  // not have effects outside the session.
  virtual void transaction(const std::function<void(SqlSession&)>& work) = 0;

  // Brings the tables of one service (its own name, e.g. "sync") up to the newest step. Safe when
  // several processes start at once.
  void migrate(const std::string& service, const std::vector<SqlMigration>& steps);

 protected:
  // Makes concurrent migrations wait for each other inside the transaction (PostgreSQL takes a lock;
  // SQLite's write transaction already excludes them).
  virtual void lockForMigration(SqlSession& session);
};

}  // namespace plivan::server
