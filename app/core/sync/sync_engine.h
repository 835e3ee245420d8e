#pragma once

#include "base/crypto/secret_bytes.h"
#include "core/sync/encrypted_sync_record.h"

#include <QString>

#include <vector>

namespace plivan {

class SqliteDatabase;

// Turns rows of the synchronised tables into sealed records and merges pulled records back:
// the newer change time wins, on equal times the greater device ID, and otherwise the local row.
class SyncEngine {
 public:
  SyncEngine(SqliteDatabase& database, crypto::SecretBytes encryptionKey, QString deviceId);

  // Every row changed after `since` (ms), table by table in record-type order, deleted rows too.
  std::vector<EncryptedSyncRecord> collectLocalChanges(long long since);
  // Applies the records in order inside one transaction and returns how many were written.
  // A record that does not open raises SyncIntegrityException; any failure writes nothing.
  int applyRemoteChanges(const std::vector<EncryptedSyncRecord>& records);

 private:
  SqliteDatabase& database_;
  crypto::SecretBytes encryptionKey_;
  QString deviceId_;
};

}  // namespace plivan
