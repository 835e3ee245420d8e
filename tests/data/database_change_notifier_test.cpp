/*
 * Checks that the database's change notifier reports the tables touched by committed writes,
 * delivered later through the Qt event loop rather than during the write itself. The fixture
 * creates three tables, clears the events from that setup, and then records every tablesChanged
 * delivery. delivered() turns the loop, returns what has arrived and clears the record. The cases
 * cover plain statements, transactions, rollbacks, savepoints, updates, deletes and schema
 * changes.
 */
#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_database.h"
#include "data/database/sqlite_transaction.h"
#include "data_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plivan::test {
namespace {

class DatabaseChangeNotifierTest : public DataTest {
 public:
  void SetUp() override {
    db_ = SqliteDatabase::open(filePath());
    db_->executeScript(
        QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY, v); "
                       "CREATE TABLE b (id INTEGER PRIMARY KEY, v); "
                       "CREATE TABLE c (id INTEGER PRIMARY KEY, v);"));
    // Deliveries caused by creating the tables are flushed before the recorder connects, so none
    // of them appear in any test.
    QCoreApplication::processEvents();
    // context_ is the receiving object, so the connection ends when the fixture is destroyed.
    QObject::connect(&db_->changes(), &DatabaseChangeNotifier::tablesChanged, &context_,
                     [this](const QStringList& tables) { deliveries_.push_back(tables); });
  }
  void write(const char* table) {
    db_->execute(QStringLiteral("INSERT INTO %1 (v) VALUES (1)").arg(QLatin1String(table)));
  }
  // Each delivery as its tables joined by ",".
  std::vector<std::string> delivered() {
    QCoreApplication::processEvents();
    std::vector<std::string> joined;
    // std::exchange leaves deliveries_ empty, so the next call sees only newer deliveries.
    for (const QStringList& tables : std::exchange(deliveries_, {}))
      joined.push_back(tables.join(QLatin1Char(',')).toStdString());
    return joined;
  }

  std::unique_ptr<SqliteDatabase> db_;
  QObject context_;
  std::vector<QStringList> deliveries_;
};

TEST_F(DatabaseChangeNotifierTest, CommittedWritesArriveOncePerTurnAfterTheCommit) {
  using Tables = std::vector<std::string>;
  const struct {
    const char* name;
    std::function<void(DatabaseChangeNotifierTest&)> work;
    Tables expected;
  } cases[] = {
      {"a statement outside a transaction", [](auto& t) { t.write("a"); }, Tables{"a"}},
      {"two tables in one transaction",
       [](auto& t) {
         SqliteTransaction transaction(*t.db_);
         t.write("b");
         t.write("a");
         t.write("b");
         transaction.commit();
       },
       Tables{"a,b"}},
      {"a rolled-back transaction",
       [](auto& t) {
         // The transaction leaves scope without commit(), and the expected empty list shows that
         // the rolled-back write reports nothing.
         SqliteTransaction transaction(*t.db_);
         t.write("a");
       },
       Tables{}},
      {"a commit, then a rollback in the same turn",
       [](auto& t) {
         // This write commits on its own before the transaction opens, so only c is reported.
         t.write("c");
         SqliteTransaction transaction(*t.db_);
         t.write("a");
       },
       Tables{"c"}},
      {"a savepoint inside a committed transaction",
       [](auto& t) {
         SqliteTransaction outer(*t.db_);
         {
           SqliteTransaction inner(*t.db_);
           t.write("b");
           inner.commit();
         }
         outer.commit();
       },
       Tables{"b"}},
      {"updates and deletes",
       [](auto& t) {
         t.db_->execute(QStringLiteral("UPDATE a SET v = 2"));
         t.db_->execute(QStringLiteral("DELETE FROM b WHERE id > 0"));
       },
       Tables{"a,b"}},
      {"a DELETE without WHERE empties the table row by row",
       [](auto& t) { t.db_->execute(QStringLiteral("DELETE FROM a")); }, Tables{"a"}},
  };
  for (const auto& c : cases) {
    // Each case starts from filled tables, with their delivery already taken.
    write("a");
    write("b");
    delivered();
    c.work(*this);
    // Nothing may arrive synchronously; deliveries wait until delivered() turns the event loop.
    EXPECT_TRUE(deliveries_.empty()) << c.name << ": nothing arrives before the event loop turns";
    EXPECT_EQ(delivered(), c.expected) << c.name;
  }
}

// Creating and dropping an index adds no table to the delivery, but the insert into a and the drop
// of c together give one delivery, "a,c".
TEST_F(DatabaseChangeNotifierTest, SchemaChangesStillRunUnderTheNotifier) {
  write("a");
  db_->execute(QStringLiteral("CREATE INDEX a_v ON a(v)"));
  db_->execute(QStringLiteral("DROP INDEX a_v"));
  db_->execute(QStringLiteral("DROP TABLE c"));
  EXPECT_FALSE(db_->tableNames().contains(QStringLiteral("c")));
  EXPECT_EQ(db_->rawQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'a_v'"))
                .front()
                .value(0)
                .toInt(),
            0);
  // A dropped table counts as changed.
  EXPECT_EQ(delivered(), std::vector<std::string>{"a,c"});
}

}  // namespace
}  // namespace plivan::test
