/*
 * Stores sync settings as text values under text keys in sync_metadata. getValue returns none for
 * a key that is absent, and setValue uses INSERT OR REPLACE so that an existing key is
 * overwritten.
 */
#include "data/repositories/sync_metadata_repository.h"

#include "data/database/sqlite_database.h"

namespace plivan {

std::optional<QString> SyncMetadataRepository::getValue(const QString& key) {
  const auto rows =
      database_.rawQuery(QStringLiteral("SELECT deger FROM sync_metadata WHERE anahtar = ?"), {Value(key)});
  if (rows.empty()) return std::nullopt;
  return rows.front().value(0).toText();
}

void SyncMetadataRepository::setValue(const QString& key, const QString& value) {
  database_.execute(QStringLiteral("INSERT OR REPLACE INTO sync_metadata (anahtar, deger) VALUES (?, ?)"),
                    {Value(key), Value(value)});
}

}  // namespace plivan
