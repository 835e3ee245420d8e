// What only the PostgreSQL store has to get right: collisions and deadlocks between transactions,
// the connection pool, a server that restarts under it, and servers that migrate at once.
#include "tests/server/storage/store_backends.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <latch>
#include <thread>

namespace plivan::server::testing {
namespace {

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> why = PostgresBackend::unavailable()) GTEST_SKIP() << *why;
    backend_.emplace();
  }

  std::unique_ptr<PostgresStore> open(const PostgresStore::Options& options = {}) const {
    return backend_->open(options);
  }

  static std::int64_t count(SqlStore& store, const std::string& sql) {
    std::int64_t result = -1;
    store.transaction([&](SqlSession& session) { result = session.query(sql)[0].integer(0); });
    return result;
  }

  static void makeRows(SqlStore& store) {
    store.migrate("test", {{1, "",
                            "CREATE TABLE rows (id TEXT PRIMARY KEY, n BIGINT NOT NULL); "
                            "INSERT INTO rows VALUES ('a', 0), ('b', 0)"}});
  }

  std::optional<PostgresBackend> backend_;
};

// Two transactions read the same row and write it back changed. PostgreSQL cancels the later one
// (40001); the store runs its work again on a fresh snapshot, so neither change is lost.
TEST_F(PostgresStoreTest, ACollidingTransactionRunsAgainAndLosesNoUpdate) {
  auto store = open();
  makeRows(*store);
  std::latch bothRead(2);
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  std::vector<std::string> failures(2);
  for (std::size_t t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      bool first = true;
      try {
        store->transaction([&](SqlSession& session) {
          ++runs;
          const std::int64_t seen = session.query("SELECT n FROM rows WHERE id = 'a'")[0].integer(0);
          if (first) {
            first = false;
            bothRead.arrive_and_wait();
          }
          session.execute("UPDATE rows SET n = $1 WHERE id = 'a'", {seen + 1});
        });
      } catch (const std::exception& error) {
        failures[t] = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<std::string>(2));
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'a'"), 2);
  EXPECT_GE(runs.load(), 3);
  EXPECT_GE(store->retries(), 1u);
}

// Each transaction locks one row and then wants the other's: PostgreSQL breaks the deadlock by
// cancelling one (40P01), which the store runs again; both changes end up in both rows.
TEST_F(PostgresStoreTest, ADeadlockIsBrokenAndBothTransactionsCommit) {
  auto store = open();
  makeRows(*store);
  std::latch bothLocked(2);
  std::vector<std::thread> threads;
  std::vector<std::string> failures(2);
  const std::vector<std::pair<std::string, std::string>> orders{{"a", "b"}, {"b", "a"}};
  const std::vector<std::int64_t> amounts{1, 10};
  for (std::size_t t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      bool first = true;
      try {
        store->transaction([&](SqlSession& session) {
          session.execute("UPDATE rows SET n = n + $1 WHERE id = $2", {amounts[t], orders[t].first});
          if (first) {
            first = false;
            bothLocked.arrive_and_wait();
          }
          session.execute("UPDATE rows SET n = n + $1 WHERE id = $2", {amounts[t], orders[t].second});
        });
      } catch (const std::exception& error) {
        failures[t] = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<std::string>(2));
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'a'"), 11);
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'b'"), 11);
  EXPECT_GE(store->retries(), 1u);
}

// PostgreSQL gives the whole transaction up when one statement fails; work that catches the error
// and carries on must not be told its transaction was kept.
TEST_F(PostgresStoreTest, AFailedStatementTheWorkSwallowsStillRollsTheTransactionBack) {
  auto store = open();
  makeRows(*store);
  bool laterStatementRefused = false;
  EXPECT_THROW(store->transaction([&](SqlSession& session) {
    session.execute("UPDATE rows SET n = 5 WHERE id = 'a'");
    try {
      session.execute("INSERT INTO rows VALUES ('b', 1)");
    } catch (const SqlConstraintError&) {
    }
    try {
      session.execute("UPDATE rows SET n = 6 WHERE id = 'b'");
    } catch (const SqlError&) {
      laterStatementRefused = true;
    }
  }),
               SqlError);
  EXPECT_TRUE(laterStatementRefused);
  EXPECT_EQ(count(*store, "SELECT SUM(n) FROM rows"), 0);
}

// A refused write is not retried and reaches the service as SqlConstraintError, without the key's
// value (the server's DETAIL line) in its message.
TEST_F(PostgresStoreTest, AConstraintErrorIsNotRetriedAndQuotesNoValues) {
  auto store = open();
  makeRows(*store);
  int runs = 0;
  try {
    store->transaction([&](SqlSession& session) {
      ++runs;
      session.execute("INSERT INTO rows VALUES ($1, 1)", {std::string("a")});
    });
    ADD_FAILURE() << "the duplicate key was written";
  } catch (const SqlConstraintError& error) {
    EXPECT_EQ(std::string(error.what()).find("(id)=(a)"), std::string::npos) << error.what();
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(store->retries(), 0u);
}

// Servers that start together wait on one lock; the one that waited must see the steps the first
// committed, not run them again. The test holds the lock itself until both servers queue behind it.
TEST_F(PostgresStoreTest, ServersQueuedOnTheMigrationLockRunEachStepOnce) {
  const std::vector<SqlMigration> steps{
      {1, "", "CREATE TABLE items (id BIGINT PRIMARY KEY)"},
      {2, "", "ALTER TABLE items ADD COLUMN note TEXT"},
  };
  auto first = open();
  auto second = open();
  pqxx::connection holder(backend_->uri());
  pqxx::nontransaction hold(holder);
  hold.exec_params("SELECT pg_advisory_lock($1)", PostgresStore::kMigrationLockKey);

  std::vector<std::string> failures(2);
  std::vector<std::thread> threads;
  std::vector<PostgresStore*> stores{first.get(), second.get()};
  for (std::size_t s = 0; s < 2; ++s) {
    threads.emplace_back([&, s] {
      try {
        stores[s]->migrate("test", steps);
      } catch (const std::exception& error) {
        failures[s] = error.what();
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const pqxx::row waiting =
        hold.exec1("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
    if (waiting[0].as<int>() == 2) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the servers never queued on the lock";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  hold.exec_params("SELECT pg_advisory_unlock($1)", PostgresStore::kMigrationLockKey);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<std::string>(2));
  EXPECT_EQ(count(*first, "SELECT version FROM schema_versions WHERE service = 'test'"), 2);
  EXPECT_EQ(count(*first, "SELECT COUNT(*) FROM items WHERE note IS NULL"), 0);
}

// Many more callers than connections: all get through, and PostgreSQL never sees more connections
// from the store than its pool holds.
TEST_F(PostgresStoreTest, ThePoolHoldsNoMoreConnectionsThanItsSize) {
  PostgresStore::Options options;
  options.poolSize = 3;
  auto store = open(options);
  makeRows(*store);
  constexpr int kCallers = 12;
  std::atomic<std::int64_t> most{0};
  std::atomic<int> done{0};
  std::latch ready(kCallers);
  std::vector<std::thread> threads;
  for (int c = 0; c < kCallers; ++c) {
    threads.emplace_back([&] {
      ready.arrive_and_wait();
      try {
        for (int n = 0; n < 5; ++n) {
          store->transaction([&](SqlSession& session) {
            const std::int64_t connections =
                session
                    .query(
                        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                        "AND application_name = 'plivan-server'")[0]
                    .integer(0);
            std::int64_t seen = most.load();
            while (connections > seen && !most.compare_exchange_weak(seen, connections)) {
            }
            session.query("SELECT pg_sleep(0.002)");
          });
        }
        ++done;
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(done.load(), kCallers);
  EXPECT_GE(most.load(), 2);
  EXPECT_LE(most.load(), 3);
  EXPECT_LE(store->connectionsOpened(), 3u);
}

// A caller that finds every connection taken for longer than the store waits gets SqlError (the
// HTTP front answers 5xx) instead of queueing without end; the pool works on once one comes back.
TEST_F(PostgresStoreTest, ACallerThatWaitsTooLongForAConnectionIsRefused) {
  PostgresStore::Options options;
  options.poolSize = 1;
  options.connectionWait = std::chrono::milliseconds(100);
  auto store = open(options);
  makeRows(*store);
  std::latch holding(1);
  std::latch refused(1);
  std::thread holder([&] {
    store->transaction([&](SqlSession& session) {
      session.execute("UPDATE rows SET n = 1 WHERE id = 'a'");
      holding.count_down();
      refused.wait();
    });
  });
  holding.wait();
  EXPECT_THROW(store->transaction([](SqlSession& session) { session.query("SELECT 1"); }), SqlError);
  refused.count_down();
  holder.join();
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'a'"), 1);
}

// A restart drops every pooled connection; the next transaction must find that out and work on a
// new one. While the server is down a transaction fails with SqlError rather than hanging.
TEST_F(PostgresStoreTest, TheStoreCarriesOnWhenTheServerRestartsUnderIt) {
  PostgresStore::Options options;
  options.poolSize = 4;
  auto store = open(options);
  makeRows(*store);
  {
    // Four transactions at once leave four connections in the pool.
    std::latch together(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        store->transaction([&](SqlSession& session) {
          session.query("SELECT 1");
          together.arrive_and_wait();
        });
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  const std::uint64_t before = store->connectionsOpened();
  EXPECT_EQ(before, 4u);

  PrivatePostgres::shared().restart();
  store->transaction([](SqlSession& session) { session.execute("UPDATE rows SET n = 1 WHERE id = 'a'"); });
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'a'"), 1);
  EXPECT_GT(store->connectionsOpened(), before);

  PrivatePostgres::shared().stop();
  EXPECT_THROW(store->transaction([](SqlSession& session) { session.query("SELECT 1"); }), SqlError);
  PrivatePostgres::shared().startAgain();
  store->transaction([](SqlSession& session) { session.execute("UPDATE rows SET n = 2 WHERE id = 'a'"); });
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'a'"), 2);
}

// The server restarts while a transaction is half done: nothing of it was committed, so the store
// runs the work again on a new connection and it is kept exactly once.
TEST_F(PostgresStoreTest, WorkCutOffByARestartRunsAgainAndIsKeptOnce) {
  auto store = open();
  makeRows(*store);
  int runs = 0;
  store->transaction([&](SqlSession& session) {
    ++runs;
    session.execute("UPDATE rows SET n = n + 1 WHERE id = 'a'");
    if (runs == 1) PrivatePostgres::shared().restart();
    session.execute("UPDATE rows SET n = n + 1 WHERE id = 'b'");
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'a'"), 1);
  EXPECT_EQ(count(*store, "SELECT n FROM rows WHERE id = 'b'"), 1);
}

// A server that takes the connection but never answers (a wrong port, a stuck proxy): the store
// gives up after its connect timeout with SqlError instead of hanging the server's start.
TEST(PostgresStoreStart, AServerThatNeverAnswersIsReportedNotWaitedForForever) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_EQ(::listen(listener, 4), 0);  // the kernel completes the handshake; nobody ever replies
  PostgresStore::Options options;
  options.connectTimeout = std::chrono::seconds(2);
  const std::string uri = "postgresql://plivan@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
  EXPECT_THROW(PostgresStore(uri, options), SqlError);
  ::close(listener);
}

// A load run: 200 callers at once through the default pool, each appending to its own numbered
// log the way a push numbers a vault's records. Nothing may be lost, doubled or numbered twice;
// the figures are printed for the notes, never asserted.
TEST_F(PostgresStoreTest, TwoHundredConcurrentCallersLoseAndDoubleNothing) {
  auto store = open();
  store->migrate("test",
                 {{1, "",
                   "CREATE TABLE vaults (id BIGINT PRIMARY KEY, last BIGINT NOT NULL); "
                   "CREATE TABLE entries (vault BIGINT, seq BIGINT, body BYTEA, PRIMARY KEY (vault, seq))"}});
  constexpr int kCallers = 200;
  constexpr int kEach = 10;
  constexpr int kVaults = 100;  // two callers per vault, so numbering within a vault is contended
  store->transaction([&](SqlSession& session) {
    for (std::int64_t v = 0; v < kVaults; ++v) session.execute("INSERT INTO vaults VALUES ($1, 0)", {v});
  });
  std::latch ready(kCallers);
  std::vector<std::vector<double>> latencies(kCallers);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  const auto started = std::chrono::steady_clock::now();
  for (int c = 0; c < kCallers; ++c) {
    threads.emplace_back([&, c] {
      ready.arrive_and_wait();
      const std::int64_t vault = c % kVaults;
      for (int n = 0; n < kEach; ++n) {
        const auto begun = std::chrono::steady_clock::now();
        try {
          store->transaction([&](SqlSession& session) {
            const std::int64_t seq =
                session.query("UPDATE vaults SET last = last + 1 WHERE id = $1 RETURNING last", {vault})[0]
                    .integer(0);
            session.execute("INSERT INTO entries VALUES ($1, $2, $3)",
                            {vault, seq, SqlBlob{std::string(200, 'r')}});
          });
        } catch (const std::exception& error) {
          ++failures;
          ADD_FAILURE() << error.what();
        }
        latencies[static_cast<std::size_t>(c)].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM entries"), kCallers * kEach);
  // Each vault's numbers run 1..n with no gap or repeat.
  EXPECT_EQ(count(*store,
                  "SELECT COUNT(*) FROM vaults v WHERE last <> (SELECT COUNT(*) FROM entries e "
                  "WHERE e.vault = v.id) OR last <> (SELECT MAX(seq) FROM entries e WHERE e.vault = v.id)"),
            0);

  std::vector<double> all;
  for (const auto& caller : latencies) all.insert(all.end(), caller.begin(), caller.end());
  std::sort(all.begin(), all.end());
  const auto percentile = [&](double p) {
    return all[static_cast<std::size_t>(p * double(all.size() - 1))];
  };
  std::cout << "[ load ] " << all.size() << " transactions from " << kCallers << " callers in " << seconds
            << " s: " << double(all.size()) / seconds << " per s, p50 " << percentile(0.5) << " ms, p99 "
            << percentile(0.99) << " ms, " << store->retries() << " runs again, "
            << store->connectionsOpened() << " connections\n";
}

}  // namespace
}  // namespace plivan::server::testing
