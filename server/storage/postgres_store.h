#pragma once

#include "server/storage/sql_store.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plivan::server {

// The store of servers that share one PostgreSQL (several instances behind a load balancer).
//
// Transactions run at SERIALIZABLE: PostgreSQL then promises the same answers as running them one
// at a time, which is what SqliteStore does, so a service written and tested on SQLite (read a
// row, decide, write) stays right here without locks of its own. The price is that PostgreSQL may
// cancel a transaction that collided with another (40001) or broke a deadlock (40P01); the store
// runs the work again on a fresh snapshot a few times, with a short random pause between tries;
// work that lost four times takes its next tries one at a time, so a hot row cannot starve it.
//
// Connections come from a pool of Options::poolSize; callers waiting for one are served in the
// order they came. An idle connection the server has closed (a restart) is dropped before use,
// and work cut off by a lost connection before its commit runs again on a new one.
//
// Unlike SQLite, PostgreSQL ends the whole transaction when one statement fails: work that catches
// an SqlError and goes on gets SqlError from its next statement, and the transaction is rolled back
// (never reported as committed). Write "INSERT ... ON CONFLICT DO NOTHING" where a conflict is
// expected instead of catching SqlConstraintError.
class PostgresStore final : public SqlStore {
 public:
  struct Options {
    // Connections held at most; transactions beyond wait for one to come back. More connections
    // than the database has cores mostly add collisions (measured on 2 cores: 8 gave the same
    // throughput as 16 with half the p99).
    std::size_t poolSize = 8;
    // Runs of one transaction when PostgreSQL cancels it for a collision or a deadlock.
    int attempts = 10;
    // How long a transaction waits for a free connection before it fails.
    std::chrono::milliseconds connectionWait{10000};
    // Limit for one statement (0: PostgreSQL's own setting).
    std::chrono::milliseconds statementTimeout{30000};
    // Limit for opening a connection (libpq counts whole seconds, at least 2), unless the URI
    // gives connect_timeout itself.
    std::chrono::seconds connectTimeout{10};
  };

  // Key of the transaction-scoped advisory lock taken around migrations.
  static constexpr std::int64_t kMigrationLockKey = 0x706c6976616e;  // "plivan"

  // uri: a libpq connection string or postgresql:// URI. Connects once to report a wrong address
  // or refused login at start-up (SqlError).
  explicit PostgresStore(const std::string& uri);
  PostgresStore(const std::string& uri, const Options& options);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  SqlDialect dialect() const override { return SqlDialect::postgres; }
  void transaction(const std::function<void(SqlSession&)>& work) override;

  // Runs of work that PostgreSQL cancelled and the store started again (for measurements).
  std::uint64_t retries() const { return retries_.load(); }
  // Connections opened since the store was made (a restarted server shows here).
  std::uint64_t connectionsOpened() const { return opened_.load(); }

 protected:
  void lockForMigration(SqlSession& session) override;

 private:
  class Connection;
  class Session;
  struct Waiter;

  std::unique_ptr<Connection> acquire();
  void release(std::unique_ptr<Connection> connection, bool healthy);
  // A dropped connection usually means the server restarted: the idle ones are dead too.
  void forgetIdle();
  // A connection closed: the first waiting caller may open one in its place.
  void passPlaceLocked();

  std::string uri_;
  Options options_;
  std::mutex mutex_;
  std::deque<Waiter*> waiters_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;  // connections open, being opened, or whose place a waiter was given
  std::uint64_t generation_ = 0;
  std::mutex retryGate_;
  std::atomic<std::uint64_t> retries_{0};
  std::atomic<std::uint64_t> opened_{0};
};

}  // namespace plivan::server
