#pragma once

#include <QString>

#include <optional>

namespace plivan {

class SqliteDatabase;

// The sync client's key-value rows in `sync_metadata`.
class SyncMetadata {
 public:
  static inline const QString kLastSyncTime = QStringLiteral("son_esitleme_zamani");
  static inline const QString kServerCursor = QStringLiteral("son_sunucu_sirasi");
  static inline const QString kVaultId = QStringLiteral("kasa_id");

  explicit SyncMetadata(SqliteDatabase& database) : database_(database) {}

  std::optional<QString> read(const QString& key);
  // Missing or not a decimal integer counts as 0.
  long long readNumber(const QString& key);
  void write(const QString& key, const QString& value);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
