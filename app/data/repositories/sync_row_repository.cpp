/*
 * Gives sync generic row access to any synchronised table by name, building the SQL from quoted
 * table and column names. Lookup and write statements come from a cache keyed by their SQL text
 * and are reset before each use, so a repeated shape reuses one prepared statement. The
 * changed-row scan prepares a fresh statement on every call.
 */
#include "data/repositories/sync_row_repository.h"

#include "data/database/sqlite_database.h"

namespace plivan {

namespace {

// Joins the row's quoted column names, each followed by suffix; for example, columns id and name
// with suffix " = ?" give "id" = ?,"name" = ?.
QString columnList(const Row& row, const QString& separator, const QString& suffix) {
  QString text;
  for (int i = 0; i < row.size(); ++i) {
    if (i > 0) text += separator;
    text += SqliteDatabase::quoteIdentifier(row.columnName(i)) + suffix;
  }
  return text;
}

}  // namespace

SqliteStatement& SyncRowRepository::statement(const QString& sql) {
  auto it = statements_.find(sql);
  // On a miss, try_emplace builds the statement in place from the database and the SQL; on a hit,
  // reset clears whatever the last use left behind.
  if (it == statements_.end()) it = statements_.try_emplace(sql, database_, sql).first;
  it->second.reset();
  return it->second;
}

void SyncRowRepository::forEachChangedSince(const QString& table, long long since,
                                            const std::function<void(const Row&)>& visit) {
  auto changed = database_.prepare(QStringLiteral("SELECT * FROM ") + SqliteDatabase::quoteIdentifier(table) +
                                   QStringLiteral(" WHERE \"guncelleme_zamani\" > ?"));
  changed.bind(1, Value(since));
  while (changed.step()) visit(changed.row());
}

std::optional<SyncRowStamp> SyncRowRepository::getStamp(const QString& table, const QString& id) {
  auto& select = statement(QStringLiteral("SELECT \"guncelleme_zamani\", \"cihaz_id\" FROM ") +
                           SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" WHERE \"id\" = ?"));
  select.bind(1, Value(id));
  if (!select.step()) return std::nullopt;
  SyncRowStamp stamp{select.column(0).toInt(0), select.column(1).toText()};
  select.reset();
  return stamp;
}

void SyncRowRepository::insertOrReplace(const QString& table, const Row& row) {
  QString placeholders = QStringLiteral("?");
  for (int i = 1; i < row.size(); ++i) placeholders += QStringLiteral(",?");
  auto& insert =
      statement(QStringLiteral("INSERT OR REPLACE INTO ") + SqliteDatabase::quoteIdentifier(table) +
                QStringLiteral(" (") + columnList(row, QStringLiteral(","), {}) +
                QStringLiteral(") VALUES (") + placeholders + QLatin1Char(')'));
  insert.bindAll(row.values());
  insert.execute();
}

void SyncRowRepository::update(const QString& table, const Row& row, const QString& id) {
  auto& update = statement(
      QStringLiteral("UPDATE ") + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" SET ") +
      columnList(row, QStringLiteral(","), QStringLiteral(" = ?")) + QStringLiteral(" WHERE \"id\" = ?"));
  update.bindAll(row.values());
  // The id takes the placeholder after all of the row's columns; with three columns, for example,
  // it is bound at index 4.
  update.bind(row.size() + 1, Value(id));
  update.execute();
}

}  // namespace plivan
