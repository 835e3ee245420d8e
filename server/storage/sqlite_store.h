#pragma once

#include "server/storage/sql_store.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace plivan::server {

// The store of a server on one machine: one SQLite file in write-ahead-log mode. Transactions run
// one at a time on one connection (SQLite writes one at a time anyway), which also makes the order
// of commits the order of the numbers the sync service hands out.
class SqliteStore final : public SqlStore {
 public:
  explicit SqliteStore(const std::filesystem::path& file);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  SqlDialect dialect() const override { return SqlDialect::sqlite; }
  void transaction(const std::function<void(SqlSession&)>& work) override;

 private:
  class Session;

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::unique_ptr<Session> session_;
};

}  // namespace plivan::server
