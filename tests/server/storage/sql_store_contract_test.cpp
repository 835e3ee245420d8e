// What every store promises the services, run against SQLite and PostgreSQL alike: a service
// tested on one behaves the same on the other.
#include "tests/server/storage/store_backends.h"

#include <gtest/gtest.h>

#include <latch>
#include <limits>
#include <optional>
#include <thread>

namespace plivan::server::testing {
namespace {

template <typename Backend>
class SqlStoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    // Backend::unavailable() returns a reason only when the backend cannot run here; GTEST_SKIP()
    // then ends SetUp and the test body never runs, so backend_ stays empty and open() is never
    // reached.
    if (const std::optional<std::string> why = Backend::unavailable()) GTEST_SKIP() << *why;
    // The backend is built only after the skip check, so a PostgreSQL database is only created
    // when PostgreSQL exists; each test gets its own backend, and so its own folder or database.
    backend_.emplace();
  }

  // Each call makes a new store over the same data, which is how a test imitates a server restart:
  // data written through an earlier store must still be there.
  std::unique_ptr<SqlStore> open() const { return backend_->open(); }

  // Runs sql in a transaction of its own and returns the first column of the first row as an
  // integer, so the query must return at least one row.
  static std::int64_t count(SqlStore& store, const std::string& sql) {
    std::int64_t result = -1;
    store.transaction([&](SqlSession& session) { result = session.query(sql)[0].integer(0); });
    return result;
  }

  // Held in an optional so that construction can wait until SetUp has checked availability.
  std::optional<Backend> backend_;
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;
class BackendNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // Gives the typed tests readable suffixes; any type other than SqliteBackend is named
    // "Postgres".
    return std::is_same_v<T, SqliteBackend> ? "Sqlite" : "Postgres";
  }
};
TYPED_TEST_SUITE(SqlStoreContract, Backends, BackendNames);

// A two-step schema for one service: each step has its version number, then its statement in
// SQLite's dialect, then in PostgreSQL's (BLOB against BYTEA).
const std::vector<SqlMigration> kSteps{
    {1, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, data BLOB)",
     "CREATE TABLE items (id BIGINT PRIMARY KEY, name TEXT UNIQUE, data BYTEA)"},
    {2, "ALTER TABLE items ADD COLUMN note TEXT", "ALTER TABLE items ADD COLUMN note TEXT"},
};

const std::vector<SqlMigration> kValueTable{
    {1, "CREATE TABLE vals (id INTEGER PRIMARY KEY, i BIGINT, t TEXT, b BLOB)",
     "CREATE TABLE vals (id BIGINT PRIMARY KEY, i BIGINT, t TEXT, b BYTEA)"},
};

// Returns the 256 byte values 0 to 255 in order, NUL and bytes that are not valid UTF-8 included,
// so a blob that passes through any text handling would not come back equal.
std::string everyByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TYPED_TEST(SqlStoreContract, ValuesOfEveryKindComeBackAsTheyWereWritten) {
  struct Row {
    SqlValue integer;
    SqlValue text;
    SqlValue blob;
  };
  // Row n is stored under id n and checks one pair of edges: non-ASCII text with every byte; int64
  // minimum with an empty string and an empty blob, which must stay apart from null; the maximum
  // with quotes, "$1" and "--" inside text and a blob with a NUL; null text and blob; and a null
  // integer beside "\x41", which looks like PostgreSQL's hex bytea form and must come back as
  // those four characters, not decoded.
  const std::vector<Row> cases{
      {std::int64_t{0}, std::string("ğüş İı"), SqlBlob{everyByte()}},
      {std::numeric_limits<std::int64_t>::min(), std::string(), SqlBlob{}},
      {std::numeric_limits<std::int64_t>::max(), std::string("it's \"quoted\" $1 -- not a comment"),
       SqlBlob{std::string("a\0b\xff", 4)}},
      {std::int64_t{-1}, std::monostate{}, std::monostate{}},
      {std::monostate{}, std::string("\\x41"), SqlBlob{std::string("\\x41")}},
  };
  auto store = this->open();
  store->migrate("test", kValueTable);
  store->transaction([&](SqlSession& session) {
    for (std::size_t n = 0; n < cases.size(); ++n) {
      // Values go in only as bound parameters, never pasted into the SQL text, so quotes and "$1"
      // in the strings are data.
      session.execute("INSERT INTO vals (id, i, t, b) VALUES ($1, $2, $3, $4)",
                      {static_cast<std::int64_t>(n), cases[n].integer, cases[n].text, cases[n].blob});
    }
  });
  SqlRows rows;
  store->transaction(
      [&](SqlSession& session) { rows = session.query("SELECT id, i, t, b FROM vals ORDER BY id"); });
  ASSERT_EQ(rows.size(), cases.size());
  // Bytes find their row as a key, the way a digest does.
  SqlRows found;
  store->transaction([&](SqlSession& session) {
    // Matching on all 256 bytes must find row 0 alone; a lossy or text-converted blob would match
    // nothing.
    found = session.query("SELECT id FROM vals WHERE b = $1", {SqlBlob{everyByte()}});
  });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].integer(0), 0);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    // ORDER BY id puts case n at rows[n], and each value must compare equal in kind as well as
    // content.
    EXPECT_EQ(rows[n].value(0), SqlValue(static_cast<std::int64_t>(n)));
    EXPECT_EQ(rows[n].value(1), cases[n].integer);
    EXPECT_EQ(rows[n].value(2), cases[n].text);
    EXPECT_EQ(rows[n].value(3), cases[n].blob);
  }
  // Row 3 holds null text, and asking for it as text must throw rather than hand back an empty
  // string.
  EXPECT_THROW(rows[3].text(2), SqlError);
}

TYPED_TEST(SqlStoreContract, ParametersBindByNumberAndAggregatesComeBackAsIntegers) {
  auto store = this->open();
  store->migrate("test", kValueTable);
  std::int64_t changed = 0;
  SqlRows byNumber;
  SqlRows unusedLast;
  SqlRows aggregates;
  store->transaction([&](SqlSession& session) {
    for (std::int64_t n = 1; n <= 4; ++n) {
      // Rows 1 to 4 get i = 10, 20, 30 and 40, all with t = 'x'.
      session.execute("INSERT INTO vals (id, i, t) VALUES ($1, $2, $3)", {n, n * 10, std::string("x")});
    }
    // Ids 2, 3 and 4 are above 1, so three rows change and execute() must report that count.
    changed = session.execute("UPDATE vals SET t = $1 WHERE id > $2", {std::string("y"), std::int64_t{1}});
    // $2 before $1: parameters bind by their number, not their place in the text.
    byNumber =
        session.query("SELECT id FROM vals WHERE t = $2 AND i = $1", {std::int64_t{30}, std::string("y")});
    // A parameter past the last one the statement names is left out, as SQLite does.
    // ... and a "$9" inside quotes or a comment is no parameter.
    unusedLast =
        session.query("SELECT id FROM vals WHERE id = $1 AND t <> '$9' -- $8\n AND \"t\" <> 'it''s $7'",
                      {std::int64_t{4}, std::string("unused")});
    // Over the rows with t = 'y' (ids 2 to 4): SUM 20+30+40 = 90, COUNT 3, MAX 40, COUNT(*) > 2
    // true, and COALESCE also 90.
    aggregates = session.query(
        "SELECT SUM(i), COUNT(*), MAX(i), COUNT(*) > 2, COALESCE(SUM(i), 0) FROM vals WHERE t = $1",
        {std::string("y")});
  });
  EXPECT_EQ(changed, 3);
  ASSERT_EQ(byNumber.size(), 1u);
  // Only id 3 has i = 30 and t = 'y'; this fails if $1 and $2 were bound by position in the text.
  EXPECT_EQ(byNumber[0].integer(0), 3);
  ASSERT_EQ(unusedLast.size(), 1u);
  // Only $1 = 4 is used; the '$9', '-- $8' and 'it''s $7' texts must not be taken as placeholders.
  EXPECT_EQ(unusedLast[0].integer(0), 4);
  ASSERT_EQ(aggregates.size(), 1u);
  EXPECT_EQ(aggregates[0].integer(0), 90);
  EXPECT_EQ(aggregates[0].integer(1), 3);
  EXPECT_EQ(aggregates[0].integer(2), 40);
  // A comparison must come back as the integer 1 on both stores, not as a boolean.
  EXPECT_EQ(aggregates[0].integer(3), 1);
  EXPECT_EQ(aggregates[0].integer(4), 90);
}

TYPED_TEST(SqlStoreContract, AThrowingTransactionLeavesNothingBehind) {
  auto store = this->open();
  store->migrate("test", kSteps);
  // An exception of the callback's own must leave the transaction and reach the caller unchanged,
  // after rolling back row 1.
  EXPECT_THROW(store->transaction([](SqlSession& session) {
    session.execute("INSERT INTO items (id, name) VALUES (1, 'a')");
    throw std::runtime_error("later step failed");
  }),
               std::runtime_error);
  // The second 'b' breaks the UNIQUE name column, so row 2 is rolled back too.
  EXPECT_THROW(store->transaction([](SqlSession& session) {
    session.execute("INSERT INTO items (id, name) VALUES (2, 'b')");
    session.execute("INSERT INTO items (id, name) VALUES (3, 'b')");
  }),
               SqlConstraintError);
  // Two rows with id 4 break the primary key; this must be the same error type as the UNIQUE case.
  EXPECT_THROW(store->transaction([](SqlSession& session) {
    session.execute("INSERT INTO items (id, name) VALUES (4, 'c')");
    session.execute("INSERT INTO items (id, name) VALUES (4, 'd')");
  }),
               SqlConstraintError);
  // Every constraint refuses the same way in both stores, NOT NULL included.
  store->migrate("strict", {{1, "CREATE TABLE strict (id BIGINT PRIMARY KEY, must TEXT NOT NULL)",
                             "CREATE TABLE strict (id BIGINT PRIMARY KEY, must TEXT NOT NULL)"}});
  // Binding std::monostate sends a SQL null, which the NOT NULL column refuses.
  EXPECT_THROW(store->transaction([](SqlSession& session) {
    session.execute("INSERT INTO strict (id, must) VALUES ($1, $2)", {std::int64_t{1}, std::monostate{}});
  }),
               SqlConstraintError);
  // A broken statement is a store failure, not a refused write.
  try {
    // The missing table is caught as a constraint error before the general SqlError handler, so
    // the test tells a refused write apart from a failing statement.
    store->transaction([](SqlSession& session) {
      session.execute("INSERT INTO items (id, name) VALUES (5, 'e')");
      session.execute("INSERT INTO no_such_table (id) VALUES (1)");
    });
    ADD_FAILURE() << "the broken statement passed";
  } catch (const SqlConstraintError& error) {
    ADD_FAILURE() << "reported as a constraint: " << error.what();
  } catch (const SqlError&) {
  }
  // Rows 1, 2, 4 and 5 were each written inside a failed transaction, so none of them may remain.
  EXPECT_EQ(this->count(*store, "SELECT COUNT(*) FROM items"), 0);
  // The store still works after every kind of failure.
  store->transaction(
      [](SqlSession& session) { session.execute("INSERT INTO items (id, name) VALUES (1, 'a')"); });
  // The earlier failures left no open transaction or held lock behind, so a plain insert of id 1
  // still commits.
  EXPECT_EQ(this->count(*store, "SELECT COUNT(*) FROM items"), 1);
}

TYPED_TEST(SqlStoreContract, MigrationsRunOnceAcrossRestartsAndOnlyTheNewSteps) {
  {
    // This store is destroyed at the end of the block, before the second open() reads the same
    // data.
    auto store = this->open();
    store->migrate("test", {kSteps[0]});
    store->transaction(
        [](SqlSession& session) { session.execute("INSERT INTO items (id, name) VALUES (1, 'a')"); });
  }
  auto store = this->open();
  // Only step 2 runs here, because the store recorded that step 1 was applied for "test".
  store->migrate("test", kSteps);  // step 1 would fail if run again (the table exists)
  // Repeating the same list applies nothing.
  store->migrate("test", kSteps);
  // Versions are kept per service name, so "other" starts at 1 and leaves "test" alone.
  store->migrate("other", {{1, "CREATE TABLE others (id BIGINT)", "CREATE TABLE others (id BIGINT)"}});
  EXPECT_EQ(this->count(*store, "SELECT version FROM schema_versions WHERE service = 'test'"), 2);
  EXPECT_EQ(this->count(*store, "SELECT version FROM schema_versions WHERE service = 'other'"), 1);
  // The row written before step 2 survived the restart and got the new note column as null.
  EXPECT_EQ(this->count(*store, "SELECT COUNT(*) FROM items WHERE note IS NULL"), 1);
}

TYPED_TEST(SqlStoreContract, ServersStartingTogetherMigrateOnce) {
  constexpr int kServers = 4;
  std::vector<std::unique_ptr<SqlStore>> stores;
  // Four separate stores stand for four servers opening the same data.
  for (int s = 0; s < kServers; ++s) stores.push_back(this->open());
  // Every thread waits on the latch until all four have arrived, so the migrations start as nearly
  // together as the threads allow.
  std::latch ready(kServers);
  // Each thread writes only its own slot, so no lock is needed; an empty string means success.
  std::vector<std::string> failures(kServers);
  std::vector<std::thread> threads;
  for (int s = 0; s < kServers; ++s) {
    threads.emplace_back([&, s] {
      ready.arrive_and_wait();
      try {
        // Every server migrates the same list; the losers of the race must see the steps applied
        // and skip them rather than fail.
        stores[static_cast<std::size_t>(s)]->migrate("test", kSteps);
      } catch (const std::exception& error) {
        failures[static_cast<std::size_t>(s)] = error.what();
      }
    });
  }
  // Joined before failures is read, so all writes to it have finished.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  EXPECT_EQ(this->count(*stores[0], "SELECT version FROM schema_versions WHERE service = 'test'"), 2);
  // Exactly one schema_versions row, for "test": concurrent migrations must not record the service
  // twice.
  EXPECT_EQ(this->count(*stores[0], "SELECT COUNT(*) FROM schema_versions"), 1);
}

// Each transaction reads a counter and writes it back one higher: with transactions that do not
// behave as if run one at a time, two threads read the same value and one increment is lost.
TYPED_TEST(SqlStoreContract, TransactionsFromManyThreadsLoseNoUpdate) {
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  auto store = this->open();
  // One multi-statement step builds both tables and seeds the counter at 0; the migration must run
  // all three statements.
  store->migrate("test",
                 {{1,
                   "CREATE TABLE counter (id INTEGER PRIMARY KEY, n BIGINT NOT NULL); "
                   "CREATE TABLE log (thread BIGINT, step BIGINT, seen BIGINT, PRIMARY KEY (thread, step)); "
                   "INSERT INTO counter VALUES (1, 0)",
                   "CREATE TABLE counter (id BIGINT PRIMARY KEY, n BIGINT NOT NULL); "
                   "CREATE TABLE log (thread BIGINT, step BIGINT, seen BIGINT, PRIMARY KEY (thread, step)); "
                   "INSERT INTO counter VALUES (1, 0)"}});
  std::latch ready(kThreads);
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  // t is int64_t so it binds directly as an integer parameter in the log insert.
  for (std::int64_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.arrive_and_wait();
      try {
        for (std::int64_t step = 0; step < kEach; ++step) {
          store->transaction([&](SqlSession& session) {
            // The read and the write happen in one transaction, which is where an interleaving
            // would lose an increment.
            const std::int64_t seen = session.query("SELECT n FROM counter WHERE id = 1")[0].integer(0);
            session.execute("UPDATE counter SET n = $1 WHERE id = 1", {seen + 1});
            // The (thread, step) primary key gives each committed transaction exactly one log row.
            session.execute("INSERT INTO log (thread, step, seen) VALUES ($1, $2, $3)", {t, step, seen});
          });
        }
      } catch (const std::exception& error) {
        // Any exception ends this thread's loop early and is reported by the check after the join.
        failures[static_cast<std::size_t>(t)] = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  // 8 threads times 25 transactions each gives 200 if no increment was lost.
  EXPECT_EQ(this->count(*store, "SELECT n FROM counter"), kThreads * kEach);
  // 200 log rows means every transaction committed once.
  EXPECT_EQ(this->count(*store, "SELECT COUNT(*) FROM log"), kThreads * kEach);
  // Every value of the counter was seen by exactly one transaction.
  EXPECT_EQ(this->count(*store, "SELECT COUNT(DISTINCT seen) FROM log"), kThreads * kEach);
}

}  // namespace
}  // namespace plivan::server::testing
