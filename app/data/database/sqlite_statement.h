#pragma once

#include "data/database/row.h"
#include "data/database/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plivan {

class SqliteDatabase;

// A prepared statement. Values are always bound, never spliced into the SQL text.
class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& database, const QString& sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  // Binds to the 1-based parameter index.
  void bind(int index, const Value& value);
  void bindAll(const std::vector<Value>& values);
  // Advances to the next row; false when the statement is done.
  bool step();
  // Runs to the end (for statements without rows) and returns the rows changed.
  int execute();
  void reset();

  int columnCount() const;
  Value column(int index) const;
  // The current row, sharing one column list with the other rows of this statement.
  Row row();
  std::vector<Row> readAll();
  // Steps through the remaining rows, refilling one row in place for each call of `visit`:
  // large lists are read without keeping every row's values alive at once.
  void forEachRow(const std::function<void(const Row&)>& visit);

 private:
  [[noreturn]] void fail(int code) const;
  void ensureShape(int count);

  SqliteDatabase* database_;
  sqlite3_stmt* statement_ = nullptr;
  std::shared_ptr<const Row::Shape> shape_;
};

}  // namespace plivan
