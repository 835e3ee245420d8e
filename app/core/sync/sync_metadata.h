#pragma once

#include "data/repositories/sync_metadata_repository.h"

#include <QString>

#include <optional>

namespace plivan {

class SqliteDatabase;

// How far this device's sync got, kept in `sync_metadata`.
class SyncMetadata {
 public:
  static inline const QString kLastSyncTime = QStringLiteral("son_esitleme_zamani");
  static inline const QString kServerCursor = QStringLiteral("son_sunucu_sirasi");
  static inline const QString kVaultId = QStringLiteral("kasa_id");

  explicit SyncMetadata(SqliteDatabase& database) : database_(database), rows_(database) {}

  std::optional<QString> read(const QString& key);
  // Missing or not a decimal integer counts as 0.
  long long readNumber(const QString& key);
  void write(const QString& key, const QString& value);

  // Forgets how far this device got: the next run pulls from the start of the vault and pushes
  // every stamped local row. Given a vault ID, the (empty) progress is recorded as that vault's.
  void restart(const std::optional<QString>& vaultId = std::nullopt);
  // Records where a completed run stopped, together with the vault it ran against, so a cursor
  // is never read back for another vault.
  void finishRun(const QString& vaultId, long long cursor, long long runTime);

 private:
  SqliteDatabase& database_;
  SyncMetadataRepository rows_;
};

}  // namespace plivan
