/*
 * Exercises the SqliteDatabase wrapper on a database file at filePath(), supplied by DataTest.
 * SetUp opens a fresh connection and creates table t with a text primary key and an untyped column
 * v, and every test works against that table. The tests follow values through a write and a read
 * back, check how Row orders and looks up columns, and check that arguments are bound rather than
 * spliced into SQL. They also cover insert conflict rules, the row counts that update and remove
 * return, and the wording of SqliteError. The last tests check SqliteTransaction rollback,
 * savepoint nesting, and waiting on a writer that holds a second connection to the same file.
 */
#include "data/database/sqlite_database.h"
#include "data/database/sqlite_error.h"
#include "data/database/sqlite_transaction.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace plivan::test {
namespace {

class SqliteLayerTest : public DataTest {
 protected:
  void SetUp() override {
    db_ = SqliteDatabase::open(filePath());
    // Column v has no declared type, so SQLite applies no affinity to it: the text "12" stays text
    // and 1000.0 stays real instead of being converted.
    db_->execute(QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY, v)"));
  }
  long long count() {
    // COUNT(*) returns exactly one row even on an empty table, so front() always has a row to
    // read.
    return db_->rawQuery(QStringLiteral("SELECT COUNT(*) FROM t")).front().value(0).toInt();
  }

  std::unique_ptr<SqliteDatabase> db_;
};

TEST_F(SqliteLayerTest, ValuesKeepTheirStorageClassThroughTheFile) {
  // Each case pairs a value with the Value::Type expected on the way back and the storage-class
  // name that SQLite's typeof() reports for it.
  const struct {
    Value value;
    Value::Type type;
    const char* sqliteType;
  } cases[] = {
      {Value(), Value::Type::Null, "null"},
      {Value(42LL), Value::Type::Integer, "integer"},
      {Value(1000.0), Value::Type::Real, "real"},
      {Value(-0.5), Value::Type::Real, "real"},
      {Value(QStringLiteral("Kırmızı ğüşiöç")), Value::Type::Text, "text"},
      {Value(QStringLiteral("12")), Value::Type::Text, "text"},
      {Value::blob(QByteArray("\0\x01\xff", 3)), Value::Type::Blob, "blob"},
  };
  // Each case gets its own id ("0", "1", …), so the WHERE in the read selects only the row just
  // written.
  int i = 0;
  for (const auto& c : cases) {
    const QString id = QString::number(i++);
    db_->insert(QStringLiteral("t"), Row{{QStringLiteral("id"), id}, {QStringLiteral("v"), c.value}});
    // The second column, typeof(v), shows the storage class SQLite actually holds, independent of
    // how the wrapper converts it back.
    const Row row = db_->rawQuery(QStringLiteral("SELECT v, typeof(v) FROM t WHERE id = ?"), {id}).front();
    EXPECT_EQ(row.value(0), c.value) << id.toStdString();
    // The type is checked separately from equality, so that 1000.0 coming back as an integer, or
    // "12" as a number, would fail here.
    EXPECT_EQ(row.value(0).type(), c.type) << id.toStdString();
    EXPECT_EQ(row.value(1).toText().toStdString(), c.sqliteType);
  }
}

TEST_F(SqliteLayerTest, RowsKeepColumnOrderAndFindColumnsByName) {
  // The columns are deliberately out of alphabetical order, so the check below shows that the
  // order follows the SELECT list.
  const auto rows = db_->rawQuery(QStringLiteral("SELECT 3 AS c, 'x' AS a, 2.5 AS b"));
  ASSERT_EQ(rows.size(), 1u);
  const Row& row = rows.front();
  EXPECT_EQ(row.columnNames(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(row[QStringLiteral("a")].toText(), QStringLiteral("x"));
  EXPECT_EQ(row[QStringLiteral("b")].toDouble(), 2.5);
  // A name that is not present gives a null Value and does not throw.
  EXPECT_TRUE(row[QStringLiteral("missing")].isNull());
  EXPECT_EQ(row[QStringLiteral("a")].toInt(7), 7);  // text read as integer gives the fallback

  Row copy = row;  // a copy may grow without touching the row it came from
  copy.set(QStringLiteral("d"), Value(1LL));
  // Setting an existing name replaces its value in place, so the copy iterates as c,a,b,d, with
  // only the new d appended.
  copy.set(QStringLiteral("c"), Value(4LL));
  EXPECT_EQ(row.size(), 3);
  EXPECT_EQ(row[QStringLiteral("c")].toInt(), 3);
  QStringList names;
  for (const auto& [name, value] : copy) names.append(name);
  EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("c,a,b,d"));
}

TEST_F(SqliteLayerTest, ValuesAreBoundNeverSpliced) {
  // The string holds a quote, a statement terminator and a comment marker: spliced into SQL, it
  // would end the literal and drop t.
  const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
  db_->insert(QStringLiteral("t"), Row{{QStringLiteral("id"), hostile}, {QStringLiteral("v"), hostile}});
  // The where clause carries a ? placeholder, and the text is passed in the bound-argument list
  // next to it.
  const auto rows = db_->query(QStringLiteral("t"), {QStringLiteral("v = ?"), {hostile}, {}, {}});
  ASSERT_EQ(rows.size(), 1u);
  // Finding the row, with t still present, shows that the text was stored and matched as data.
  EXPECT_EQ(rows.front()[QStringLiteral("id")].toText(), hostile);
}

TEST_F(SqliteLayerTest, InsertUpdateRemoveAndConflictRules) {
  const Row first{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("v"), Value(1LL)}};
  const Row second{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("v"), Value(2LL)}};
  db_->insert(QStringLiteral("t"), first);
  // A plain insert of a second row with id "a" breaks the primary key and surfaces as SqliteError.
  EXPECT_THROW(db_->insert(QStringLiteral("t"), second), SqliteError);
  // With Ignore, the duplicate is dropped quietly and the existing row keeps v = 1.
  db_->insert(QStringLiteral("t"), second, ConflictRule::Ignore);
  EXPECT_EQ(db_->query(QStringLiteral("t")).front()[QStringLiteral("v")].toInt(), 1);
  // With Replace, the existing row is overwritten, so v becomes 2.
  db_->insert(QStringLiteral("t"), second, ConflictRule::Replace);
  EXPECT_EQ(db_->query(QStringLiteral("t")).front()[QStringLiteral("v")].toInt(), 2);
  // update returns the number of rows changed: 1 for the matching id and 0 for an id that matches
  // nothing.
  EXPECT_EQ(db_->update(QStringLiteral("t"), Row{{QStringLiteral("v"), Value(9LL)}}, QStringLiteral("id = ?"),
                        {QStringLiteral("a")}),
            1);
  EXPECT_EQ(db_->update(QStringLiteral("t"), Row{{QStringLiteral("v"), Value(9LL)}}, QStringLiteral("id = ?"),
                        {QStringLiteral("none")}),
            0);
  // remove likewise returns the number of rows deleted.
  EXPECT_EQ(db_->remove(QStringLiteral("t"), QStringLiteral("id = ?"), {QStringLiteral("a")}), 1);
  EXPECT_EQ(count(), 0);
}

TEST_F(SqliteLayerTest, ErrorsCarrySqliteMessage) {
  try {
    db_->execute(QStringLiteral("SELECT * FROM no_such_table"));
    // This is reached only if execute returns normally instead of throwing.
    FAIL() << "no error";
  } catch (const SqliteError& e) {
    // The comparison is exact, so message() must be SQLite's own text with nothing added.
    EXPECT_EQ(e.message(), QStringLiteral("no such table: no_such_table"));
  }
}

TEST_F(SqliteLayerTest, TransactionRollsBackUnlessCommitted) {
  {
    // A transaction destroyed without commit() rolls back the insert made inside it.
    SqliteTransaction transaction(*db_);
    db_->insert(QStringLiteral("t"), Row{{QStringLiteral("id"), QStringLiteral("lost")}});
  }
  EXPECT_EQ(count(), 0);
  // After that rollback, no transaction is left open on the connection.
  EXPECT_FALSE(db_->inTransaction());
  {
    SqliteTransaction outer(*db_);
    db_->insert(QStringLiteral("t"), Row{{QStringLiteral("id"), QStringLiteral("kept")}});
    {
      SqliteTransaction inner(*db_);  // a savepoint inside the open transaction
      // The inner savepoint ends without commit, so only this insert is undone and the outer
      // transaction stays open.
      db_->insert(QStringLiteral("t"), Row{{QStringLiteral("id"), QStringLiteral("inner")}});
    }
    EXPECT_TRUE(db_->inTransaction());
    // Committing only the outer transaction leaves just "kept" in the table.
    outer.commit();
  }
  const auto rows = db_->query(QStringLiteral("t"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front()[QStringLiteral("id")].toText(), QStringLiteral("kept"));
}

// Another connection (a sync run's worker) holds the write lock for a moment. A transaction that
// reads and then writes must wait for it, not fail with "database is locked" at its first write:
// SQLite never waits for a read transaction that wants to become a writer.
TEST_F(SqliteLayerTest, TransactionThatReadsThenWritesWaitsForAnotherWriter) {
  // A busy timeout of 5000 ms lets this connection retry on a lock for far longer than the
  // worker's 300 ms hold.
  db_->rawQuery(QStringLiteral("PRAGMA busy_timeout = 5000"));
  // writing is set only once the worker holds the write lock and has inserted its row, so the main
  // thread's transaction begins while the lock is held.
  std::atomic<bool> writing{false};
  std::thread other([this, &writing] {
    const auto worker = SqliteDatabase::open(filePath());
    // BEGIN IMMEDIATE takes the write lock at once rather than at the first write.
    worker->execute(QStringLiteral("BEGIN IMMEDIATE"));
    worker->execute(QStringLiteral("INSERT INTO t (id) VALUES ('worker')"));
    writing = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    worker->execute(QStringLiteral("COMMIT"));
  });
  while (!writing) std::this_thread::yield();
  try {
    // For this to pass, the transaction must wait at its start until the worker commits; if it
    // read first, the insert would fail without waiting.
    SqliteTransaction transaction(*db_);
    // Counting after the worker's commit gives before = 1, the worker's row.
    const long long before = count();
    db_->insert(QStringLiteral("t"),
                Row{{QStringLiteral("id"), QStringLiteral("window")}, {QStringLiteral("v"), before}});
    transaction.commit();
  } catch (const SqliteError& e) {
    ADD_FAILURE() << e.message().toStdString();
  }
  other.join();
  // The worker's row plus the "window" row makes 2.
  EXPECT_EQ(count(), 2);
  // The window's transaction started after the worker's commit, so it counted the worker's row.
  EXPECT_EQ(db_->rawQuery(QStringLiteral("SELECT v FROM t WHERE id = 'window'")).front().value(0).toInt(), 1);
}

}  // namespace
}  // namespace plivan::test
