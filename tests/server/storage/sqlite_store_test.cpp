/*
 * Checks the SQLite store on its own: values round-trip with their kinds, a failing transaction
 * rolls back, and migrations record their steps in the database file so a reopened store applies
 * only new ones. Each test gets a fresh temporary folder from SetUp, holding one database file
 * that TearDown deletes.
 */
#include "server/storage/sqlite_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace plivan::server {
namespace {

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps test programs running at the same time out of each other's folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("plivan-store-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path file() const { return folder_ / "server.sqlite"; }

  std::filesystem::path folder_;
};

const std::vector<SqlMigration> kSteps{
    {1, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, data BLOB)",
     "CREATE TABLE items (id BIGINT PRIMARY KEY, name TEXT UNIQUE, data BYTEA)"},
    {2, "ALTER TABLE items ADD COLUMN note TEXT", "ALTER TABLE items ADD COLUMN note TEXT"},
};

TEST_F(SqliteStoreTest, ValuesOfEveryKindComeBackAsTheyWereWritten) {
  SqliteStore store(file());
  store.migrate("test", kSteps);
  // The length argument keeps the embedded NUL and the bytes after it, which a C-string
  // constructor would drop.
  const std::string bytes("a\0b\xff", 4);
  store.transaction([&](SqlSession& session) {
    session.execute("INSERT INTO items (id, name, data, note) VALUES ($1, $2, $3, $4)",
                    {std::int64_t{7}, std::string("ğüş"), SqlBlob{bytes}, std::monostate{}});
  });
  SqlRows rows;
  // $2 is named first in the text, so this only finds the row if binding follows the number.
  store.transaction([&](SqlSession& session) {
    // $2 before $1: parameters bind by their number, not their position in the text.
    rows = session.query("SELECT id, name, data, note FROM items WHERE name = $2 AND id = $1",
                         {std::int64_t{7}, std::string("ğüş")});
  });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].integer(0), 7);
  EXPECT_EQ(rows[0].text(1), "ğüş");
  EXPECT_EQ(rows[0].blob(2), bytes);
  EXPECT_TRUE(rows[0].isNull(3));
  // Asking for a null column as an integer must throw instead of returning 0.
  EXPECT_THROW(rows[0].integer(3), SqlError);
}

TEST_F(SqliteStoreTest, AThrowingTransactionLeavesNothingBehind) {
  SqliteStore store(file());
  store.migrate("test", kSteps);
  EXPECT_THROW(store.transaction([](SqlSession& session) {
    session.execute("INSERT INTO items (id, name) VALUES (1, 'a')");
    throw std::runtime_error("later step failed");
  }),
               std::runtime_error);
  EXPECT_THROW(store.transaction([](SqlSession& session) {
    session.execute("INSERT INTO items (id, name) VALUES (2, 'b')");
    // The second 'b' breaks the UNIQUE name column, so row 2 is rolled back along with it.
    session.execute("INSERT INTO items (id, name) VALUES (3, 'b')");
  }),
               SqlConstraintError);
  std::int64_t count = -1;
  store.transaction(
      [&](SqlSession& session) { count = session.query("SELECT COUNT(*) FROM items")[0].integer(0); });
  // Neither failed transaction left a row behind.
  EXPECT_EQ(count, 0);
}

TEST_F(SqliteStoreTest, MigrationsRunOnceAcrossRestartsAndOnlyTheNewSteps) {
  {
    // The store is destroyed at the end of the block; the next one reopens the same file as a
    // restarted server would.
    SqliteStore store(file());
    store.migrate("test", {kSteps[0]});
    store.transaction(
        [](SqlSession& session) { session.execute("INSERT INTO items (id, name) VALUES (1, 'a')"); });
  }
  SqliteStore store(file());
  // Step 1 is skipped because its version is recorded in the file; only step 2 runs.
  store.migrate("test", kSteps);  // step 1 would fail if run again (table exists)
  store.migrate("test", kSteps);
  std::int64_t version = 0;
  std::int64_t rows = 0;
  store.transaction([&](SqlSession& session) {
    version = session.query("SELECT version FROM schema_versions WHERE service = 'test'")[0].integer(0);
    rows = session.query("SELECT COUNT(*) FROM items WHERE note IS NULL")[0].integer(0);
  });
  EXPECT_EQ(version, 2);
  // The row written before step 2 survived and got the new note column as null.
  EXPECT_EQ(rows, 1);
}

}  // namespace
}  // namespace plivan::server
