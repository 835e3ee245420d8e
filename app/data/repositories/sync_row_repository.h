#pragma once

#include "data/database/row.h"
#include "data/database/sqlite_statement.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace plivan {

class SqliteDatabase;

// A row's sync stamp: its change time (ms) and the device that made the change.
struct SyncRowStamp {
  long long time = 0;
  QString device;
};

// The rows of the synchronised tables as sync reads and merges them, by table name. Statements
// are prepared once per repository and kept, keyed by their SQL text: the pages of a pull repeat
// the same shapes, so use one repository for one batch of writes.
class SyncRowRepository {
 public:
  explicit SyncRowRepository(SqliteDatabase& database) : database_(database) {}

  // Every row of `table` changed after `since` (ms), deleted rows too, each valid during its call.
  void forEachChangedSince(const QString& table, long long since,
                           const std::function<void(const Row&)>& visit);
  std::optional<SyncRowStamp> getStamp(const QString& table, const QString& id);
  // Writes every column of `row`, replacing a row with the same ID.
  void insertOrReplace(const QString& table, const Row& row);
  // Sets every column of `row` on the row with `id`.
  void update(const QString& table, const Row& row, const QString& id);

 private:
  SqliteStatement& statement(const QString& sql);

  SqliteDatabase& database_;
  std::map<QString, SqliteStatement> statements_;
};

}  // namespace plivan
