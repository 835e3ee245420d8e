/*
 * Wraps one sqlite3 connection and turns each call into SQL text run through a SqliteStatement,
 * which binds the Value arguments, steps, and throws SqliteError on any failing result. query,
 * insert, update and remove build that text with quoted table and column names and one ? per
 * value, so the argument vector must follow the placeholder order. The change notifier is created
 * on the same handle and must be destroyed before the handle is closed.
 */
#include "data/database/sqlite_database.h"

#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_error.h"

#include <sqlite3.h>

namespace plivan {

namespace {

QString conflictClause(ConflictRule rule) {
  switch (rule) {
    case ConflictRule::Replace:
      return QStringLiteral("INSERT OR REPLACE INTO ");
    case ConflictRule::Ignore:
      return QStringLiteral("INSERT OR IGNORE INTO ");
    case ConflictRule::Abort:
      // Abort takes the plain INSERT, whose conflict behaviour in SQLite is already abort.
      break;
  }
  return QStringLiteral("INSERT INTO ");
}

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path) {
  sqlite3* handle = nullptr;
  // sqlite3_open_v2 can hand back a handle even when it fails, so the message is taken from that
  // handle when there is one and from the result code otherwise; the handle is closed in either
  // case before throwing.
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const QString message =
        handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(handle);
    throw SqliteError(rc, message);
  }
  // With extended codes off, SqliteError carries only SQLite's primary result codes.
  sqlite3_extended_result_codes(handle, 0);
  return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(handle, path));
}

void SqliteDatabase::checkLibrary() {
  // The returned connection is dropped at once, closing it; only a failure to open has an effect,
  // as a thrown SqliteError.
  open(QStringLiteral(":memory:"));
}

SqliteDatabase::SqliteDatabase(sqlite3* handle, QString path)
    : handle_(handle), path_(std::move(path)), changes_(std::make_unique<DatabaseChangeNotifier>(handle)) {}

SqliteDatabase::~SqliteDatabase() {
  changes_.reset();  // its hooks point at it: gone before the handle
  sqlite3_close_v2(handle_);
}

int SqliteDatabase::execute(const QString& sql, const std::vector<Value>& arguments) {
  SqliteStatement statement(*this, sql);
  statement.bindAll(arguments);
  return statement.execute();
}

void SqliteDatabase::executeScript(const QString& sql) {
  char* error = nullptr;
  // sqlite3_exec runs the statements in order and stops at the first failure; the ones before it
  // stay applied unless a transaction is rolled back around them.
  const int rc = sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
    // The error text is allocated by SQLite and must be released with sqlite3_free, which does
    // nothing when it is null.
    sqlite3_free(error);
    throw SqliteError(rc, message);
  }
}

std::vector<Row> SqliteDatabase::rawQuery(const QString& sql, const std::vector<Value>& arguments) {
  SqliteStatement statement(*this, sql);
  statement.bindAll(arguments);
  return statement.readAll();
}

void SqliteDatabase::rawQueryEach(const QString& sql, const std::vector<Value>& arguments,
                                  const std::function<void(const Row&)>& visit) {
  SqliteStatement statement(*this, sql);
  statement.bindAll(arguments);
  statement.forEachRow(visit);
}

std::vector<Row> SqliteDatabase::query(const QString& table, const QueryOptions& options) {
  return rawQuery(selectStatement(table, options), options.arguments);
}

void SqliteDatabase::queryEach(const QString& table, const QueryOptions& options,
                               const std::function<void(const Row&)>& visit) {
  rawQueryEach(selectStatement(table, options), options.arguments, visit);
}

QString SqliteDatabase::selectStatement(const QString& table, const QueryOptions& options) {
  // For table "printers", where "id = ?" and limit 1 this yields SELECT * FROM "printers" WHERE id
  // = ? LIMIT 1; where and orderBy go in unquoted, so only fixed code text belongs there.
  QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table);
  if (!options.where.isEmpty()) sql += QStringLiteral(" WHERE ") + options.where;
  if (!options.orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + options.orderBy;
  if (options.limit) sql += QStringLiteral(" LIMIT ") + QString::number(*options.limit);
  return sql;
}

void SqliteDatabase::insert(const QString& table, const Row& row, ConflictRule rule) {
  QString columns;
  QString placeholders;
  for (int i = 0; i < row.size(); ++i) {
    if (i > 0) {
      columns += QLatin1Char(',');
      placeholders += QLatin1Char(',');
    }
    columns += quoteIdentifier(row.columnName(i));
    placeholders += QLatin1Char('?');
  }
  // The row's column order sets both the column list and the order in which row.values() is bound.
  const QString sql = conflictClause(rule) + quoteIdentifier(table) + QStringLiteral(" (") + columns +
                      QStringLiteral(") VALUES (") + placeholders + QLatin1Char(')');
  execute(sql, row.values());
}

int SqliteDatabase::update(const QString& table, const Row& values, const QString& where,
                           const std::vector<Value>& whereArguments) {
  QString sets;
  for (int i = 0; i < values.size(); ++i) {
    if (i > 0) sets += QLatin1Char(',');
    sets += quoteIdentifier(values.columnName(i)) + QStringLiteral(" = ?");
  }
  QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") + sets;
  // An empty where leaves the statement without a WHERE clause, so every row of the table is
  // updated.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  // The SET placeholders come before those in where, so their values go first: setting {name,
  // price} where "id = ?" binds [name, price, id].
  std::vector<Value> arguments = values.values();
  arguments.insert(arguments.end(), whereArguments.begin(), whereArguments.end());
  return execute(sql, arguments);
}

int SqliteDatabase::remove(const QString& table, const QString& where,
                           const std::vector<Value>& whereArguments) {
  QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table);
  // As in update, an empty where deletes every row of the table.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return execute(sql, whereArguments);
}

int SqliteDatabase::userVersion() {
  return static_cast<int>(rawQuery(QStringLiteral("PRAGMA user_version")).front().value(0).toInt());
}

void SqliteDatabase::setUserVersion(int version) {
  // A pragma takes no bound parameter; the number is formatted from an int, never from text.
  execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqliteDatabase::inTransaction() const {
  // SQLite leaves autocommit mode while a BEGIN or a savepoint is open.
  return sqlite3_get_autocommit(handle_) == 0;
}

QStringList SqliteDatabase::tableNames() {
  QStringList names;
  // Tables whose names start with "sqlite_" are skipped; rows come in sqlite_master's rowid order.
  for (const Row& row : rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                "name NOT LIKE 'sqlite_%' ORDER BY rowid"))) {
    names.append(row.value(0).toText());
  }
  return names;
}

QStringList SqliteDatabase::columnNames(const QString& table) {
  QStringList names;
  for (const Row& row :
       rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table})) {
    names.append(row.value(0).toText());
  }
  return names;
}

long long SqliteDatabase::rowCount(const QString& table) {
  return rawQuery(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table)).front().value(0).toInt();
}

QString SqliteDatabase::quoteIdentifier(const QString& name) {
  QString quoted = name;
  // Embedded double quotes are doubled: my"t becomes "my""t".
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace plivan
