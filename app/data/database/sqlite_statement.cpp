/*
 * Owns one prepared statement from construction to destruction, binds Values by their storage
 * class, steps through the results, and reads each column back into a Value of matching class.
 * Every result code other than the expected ones becomes a SqliteError carrying the connection's
 * current message. The column names are read once, on the first row, into a Shape that every Row
 * this statement produces shares. A moved-from statement holds a null pointer, so its destructor's
 * finalize does nothing.
 */
#include "data/database/sqlite_statement.h"

#include "data/database/sqlite_database.h"
#include "data/database/sqlite_error.h"

#include <sqlite3.h>

namespace plivan {

SqliteStatement::SqliteStatement(SqliteDatabase& database, const QString& sql) : database_(&database) {
  const QByteArray text = sql.toUtf8();
  // The explicit byte length means no terminator is needed; with a null tail pointer only the
  // first statement of the text is compiled.
  const int rc = sqlite3_prepare_v2(database.handle(), text.constData(), static_cast<int>(text.size()),
                                    &statement_, nullptr);
  if (rc != SQLITE_OK) {
    // On failure the pointer may be null already; finalizing a null statement is harmless.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    fail(rc);
  }
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), statement_(other.statement_), shape_(std::move(other.shape_)) {
  other.statement_ = nullptr;
}

void SqliteStatement::fail(int code) const {
  // The message is read from the connection, so this has to run right after the failing call,
  // before another call replaces it.
  throw SqliteError(code, QString::fromUtf8(sqlite3_errmsg(database_->handle())));
}

void SqliteStatement::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case Value::Type::Null:
      rc = sqlite3_bind_null(statement_, index);
      break;
    case Value::Type::Integer:
      rc = sqlite3_bind_int64(statement_, index, value.toInt());
      break;
    case Value::Type::Real:
      rc = sqlite3_bind_double(statement_, index, value.toDouble());
      break;
    case Value::Type::Text: {
      const QByteArray utf8 = value.toText().toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes now, which is needed because utf8 is
      // destroyed when this case block ends.
      rc = sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
      break;
    }
    case Value::Type::Blob: {
      const QByteArray bytes = value.toBlob();
      rc = sqlite3_bind_blob(statement_, index, bytes.constData(), static_cast<int>(bytes.size()),
                             SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc != SQLITE_OK) fail(rc);
}

void SqliteStatement::bindAll(const std::vector<Value>& values) {
  // values[0] goes to parameter 1, values[1] to parameter 2, and so on.
  for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i) + 1, values[i]);
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail() never returns, so no value is needed after it.
  fail(rc);
}

int SqliteStatement::execute() {
  while (step()) {
  }
  // sqlite3_changes reports the connection's most recent INSERT, UPDATE or DELETE, so for other
  // statements the number is not about this one.
  return sqlite3_changes(database_->handle());
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  // Clearing the bindings leaves every parameter NULL until it is bound again.
  sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const {
  return sqlite3_column_count(statement_);
}

Value SqliteStatement::column(int index) const {
  switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
      return Value(static_cast<long long>(sqlite3_column_int64(statement_, index)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(statement_, index));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
      // The length comes from sqlite3_column_bytes, read after sqlite3_column_text, so text
      // holding NUL characters is kept whole.
      return Value(QString::fromUtf8(text, sqlite3_column_bytes(statement_, index)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, index));
      return Value::blob(QByteArray(data, sqlite3_column_bytes(statement_, index)));
    }
    default:
      return Value();
  }
}

void SqliteStatement::ensureShape(int count) {
  // Only the first call builds the shape; later rows, including those after reset(), reuse its
  // names.
  if (shape_) return;
  QStringList names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) names.append(QString::fromUtf8(sqlite3_column_name(statement_, i)));
  shape_ = Row::makeShape(std::move(names));
}

Row SqliteStatement::row() {
  const int count = columnCount();
  ensureShape(count);
  std::vector<Value> values;
  values.reserve(count);
  for (int i = 0; i < count; ++i) values.push_back(column(i));
  return Row(shape_, std::move(values));
}

std::vector<Row> SqliteStatement::readAll() {
  std::vector<Row> rows;
  while (step()) rows.push_back(row());
  return rows;
}

void SqliteStatement::forEachRow(const std::function<void(const Row&)>& visit) {
  // An empty result never calls visit.
  if (!step()) return;
  Row current = row();
  visit(current);
  const int count = current.size();
  while (step()) {
    // Only the values are overwritten; the Shape stays the one shared with shape_, so it is not
    // copied.
    for (int i = 0; i < count; ++i) current.setValue(i, column(i));
    visit(current);
  }
}

}  // namespace plivan
