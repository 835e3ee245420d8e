/*
 * Reads and writes sync progress values by key through the metadata repository. restart and
 * finishRun each write their keys inside one transaction, so the values change together.
 */
#include "core/sync/sync_metadata.h"

#include "data/database/sqlite_transaction.h"

namespace plivan {

std::optional<QString> SyncMetadata::read(const QString& key) {
  return rows_.getValue(key);
}

long long SyncMetadata::readNumber(const QString& key) {
  bool ok = false;
  // A missing key becomes an empty string, which fails the base-10 parse and yields 0. For
  // example, " 42 " gives 42 after trimming.
  const long long number = read(key).value_or(QString()).trimmed().toLongLong(&ok, 10);
  return ok ? number : 0;
}

void SyncMetadata::write(const QString& key, const QString& value) {
  rows_.setValue(key, value);
}

void SyncMetadata::restart(const std::optional<QString>& vaultId) {
  SqliteTransaction transaction(database_);
  if (vaultId) write(kVaultId, *vaultId);
  write(kServerCursor, QStringLiteral("0"));
  write(kLastSyncTime, QStringLiteral("0"));
  transaction.commit();
}

void SyncMetadata::finishRun(const QString& vaultId, long long cursor, long long runTime) {
  SqliteTransaction transaction(database_);
  write(kVaultId, vaultId);
  write(kServerCursor, QString::number(cursor));
  write(kLastSyncTime, QString::number(runTime));
  transaction.commit();
}

}  // namespace plivan
