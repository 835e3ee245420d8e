#pragma once

#include "data/database/row.h"
#include "data/database/sqlite_statement.h"
#include "data/database/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace plivan {

class DatabaseChangeNotifier;

// What to do when an inserted row meets an existing primary key.
enum class ConflictRule { Abort, Replace, Ignore };

// The parts of a table query; where and order are fixed code text, values go in `arguments`.
struct QueryOptions {
  QString where;
  std::vector<Value> arguments;
  QString orderBy;
  std::optional<int> limit;
};

// One open SQLite connection. Table and column names are quoted as identifiers; values are
// always bound parameters.
class SqliteDatabase {
 public:
  // Opens (and creates when missing) the file; fails with SqliteError.
  static std::unique_ptr<SqliteDatabase> open(const QString& path);
  // Opens and closes an in-memory database: proves the library works before the file is touched.
  static void checkLibrary();
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* handle() const { return handle_; }
  const QString& path() const { return path_; }
  // Announces the tables each committed write changed.
  DatabaseChangeNotifier& changes() { return *changes_; }

  SqliteStatement prepare(const QString& sql) { return SqliteStatement(*this, sql); }
  // One statement with bound arguments; returns the rows it changed.
  int execute(const QString& sql, const std::vector<Value>& arguments = {});
  // Several statements without arguments (fixed schema text only, never built from values).
  void executeScript(const QString& sql);
  std::vector<Row> rawQuery(const QString& sql, const std::vector<Value>& arguments = {});

  std::vector<Row> query(const QString& table, const QueryOptions& options = {});
  // The same queries, handing each row to `visit` in turn; the row is valid only during the call.
  void rawQueryEach(const QString& sql, const std::vector<Value>& arguments,
                    const std::function<void(const Row&)>& visit);
  void queryEach(const QString& table, const QueryOptions& options,
                 const std::function<void(const Row&)>& visit);
  void insert(const QString& table, const Row& row, ConflictRule rule = ConflictRule::Abort);
  // Sets every column of `values` on the rows matching `where`; returns the rows changed.
  int update(const QString& table, const Row& values, const QString& where,
             const std::vector<Value>& whereArguments);
  int remove(const QString& table, const QString& where, const std::vector<Value>& whereArguments);

  int userVersion();
  void setUserVersion(int version);
  bool inTransaction() const;
  QStringList tableNames();
  QStringList columnNames(const QString& table);
  long long rowCount(const QString& table);

  static QString quoteIdentifier(const QString& name);

 private:
  SqliteDatabase(sqlite3* handle, QString path);
  static QString selectStatement(const QString& table, const QueryOptions& options);

  sqlite3* handle_;
  QString path_;
  std::unique_ptr<DatabaseChangeNotifier> changes_;
};

}  // namespace plivan
