#pragma once

#include <QString>

#include <optional>

namespace plivan {

class SqliteDatabase;

// The key-value rows of `sync_metadata`.
class SyncMetadataRepository {
 public:
  explicit SyncMetadataRepository(SqliteDatabase& database) : database_(database) {}

  std::optional<QString> getValue(const QString& key);
  // Adds the key or replaces its value.
  void setValue(const QString& key, const QString& value);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
