#pragma once

#include "base/time/clock.h"
#include "data/database/row.h"
#include "data/database/sqlite_database.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan::repository {

// Profile records and print jobs: every write stamps the change time; replacing the whole row
// puts silindi and cihaz_id back to their defaults.
inline void insertStamped(SqliteDatabase& database, const Clock& clock, const QString& table, Row map) {
  map.set(QStringLiteral("guncelleme_zamani"), clock.epochMilliseconds());
  database.insert(table, map, ConflictRule::Replace);
}

// Synced records: a change time already set (a record from sync or a backup) is kept.
inline void insertKeepingStamp(SqliteDatabase& database, const Clock& clock, const QString& table, Row map) {
  if (map.value(QStringLiteral("guncelleme_zamani")).toInt() == 0) {
    map.set(QStringLiteral("guncelleme_zamani"), clock.epochMilliseconds());
  }
  database.insert(table, map, ConflictRule::Replace);
}

// Synced records: an update always stamps the change and its local time.
inline void updateStamped(SqliteDatabase& database, const Clock& clock, const QString& table, Row map) {
  const Value id = map.value(QStringLiteral("id"));
  const long long micros = clock.epochMicroseconds();
  map.set(QStringLiteral("updated_at"), LocalDateTime::fromEpochMicroseconds(micros).toString());
  map.set(QStringLiteral("guncelleme_zamani"), micros / 1000);
  database.update(table, map, QStringLiteral("id = ?"), {id});
}

template <typename Entity>
std::vector<Entity> readAll(const std::vector<Row>& rows) {
  std::vector<Entity> entities;
  entities.reserve(rows.size());
  for (const Row& row : rows) entities.push_back(Entity::fromMap(row));
  return entities;
}

// Reads each row straight into its record: no list of rows is kept beside the records.
template <typename Entity>
std::vector<Entity> readAll(SqliteDatabase& database, const QString& table, const QueryOptions& options) {
  std::vector<Entity> entities;
  database.queryEach(table, options, [&](const Row& row) { entities.push_back(Entity::fromMap(row)); });
  return entities;
}

template <typename Entity>
std::optional<Entity> readById(SqliteDatabase& database, const QString& table, const QString& id) {
  const auto rows = database.query(table, {QStringLiteral("id = ?"), {id}, {}, 1});
  if (rows.empty()) return std::nullopt;
  return Entity::fromMap(rows.front());
}

}  // namespace plivan::repository
