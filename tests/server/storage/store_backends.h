/*
 * Two store backends with the same shape, so the typed contract tests can run over either: a
 * static unavailable() says whether it can run here, the constructor prepares a place for one
 * test's data, and open() makes a new store over that place each time it is called. SQLite uses a
 * temporary folder removed on destruction; PostgreSQL uses a new database in a cluster shared by
 * the whole test program.
 */
#pragma once

#include "server/storage/postgres_store.h"
#include "server/storage/sqlite_store.h"
#include "tests/server/support/private_postgres.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace plivan::server::testing {

// Where a store's data lives for one test; open() makes a store over it (again after a "restart").
class SqliteBackend {
 public:
  // SQLite is linked in, so it never gives a reason to skip.
  static std::optional<std::string> unavailable() { return std::nullopt; }
  SqliteBackend()
      : folder_(std::filesystem::temp_directory_path() /
                ("plivan-store-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(folder_);
  }
  ~SqliteBackend() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, error);
  }
  // Copies are refused because two owners would both remove the same folder.
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;
  std::unique_ptr<SqlStore> open() const { return std::make_unique<SqliteStore>(folder_ / "server.sqlite"); }

 private:
  std::filesystem::path folder_;
};

class PostgresBackend {
 public:
  static std::optional<std::string> unavailable() {
    // PostgreSQL counts as available once server programs are found on this machine.
    if (PrivatePostgres::binaries()) return std::nullopt;
    return std::string("PostgreSQL is not installed (initdb, pg_ctl, postgres not found)");
  }
  // Each backend gets a new database in the shared cluster, so tests never see each other's
  // tables.
  PostgresBackend() : uri_(PrivatePostgres::shared().createDatabase()) {}
  const std::string& uri() const { return uri_; }
  std::unique_ptr<SqlStore> open() const { return std::make_unique<PostgresStore>(uri_); }
  // Returns the concrete PostgresStore so a test can pass PostgreSQL-only options.
  std::unique_ptr<PostgresStore> open(const PostgresStore::Options& options) const {
    return std::make_unique<PostgresStore>(uri_, options);
  }

 private:
  std::string uri_;
};

}  // namespace plivan::server::testing
