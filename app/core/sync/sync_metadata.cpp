#include "core/sync/sync_metadata.h"

#include "data/database/sqlite_database.h"

namespace plivan {

std::optional<QString> SyncMetadata::read(const QString& key) {
  const auto rows =
      database_.rawQuery(QStringLiteral("SELECT deger FROM sync_metadata WHERE anahtar = ?"), {Value(key)});
  if (rows.empty()) return std::nullopt;
  return rows.front().value(0).toText();
}

long long SyncMetadata::readNumber(const QString& key) {
  bool ok = false;
  const long long number = read(key).value_or(QString()).trimmed().toLongLong(&ok, 10);
  return ok ? number : 0;
}

void SyncMetadata::write(const QString& key, const QString& value) {
  database_.execute(QStringLiteral("INSERT OR REPLACE INTO sync_metadata (anahtar, deger) VALUES (?, ?)"),
                    {Value(key), Value(value)});
}

}  // namespace plivan
