#pragma once

#include "base/crypto/secret_bytes.h"
#include "core/sync/encrypted_sync_record.h"
#include "data/database/row.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace plivan {

class SqliteDatabase;

// Turns rows of the synchronised tables into sealed records and merges pulled records back:
// the newer change time wins, on equal times the greater device ID, and otherwise the local row.
class SyncEngine {
 public:
  // A pulled record opened away from the database: the work that needs no local row (type,
  // decryption, parsing) is done beforehand, on any thread, and its failures are kept to be
  // raised where applying the record in order meets them.
  struct OpenedRecord {
    EncryptedSyncRecord stamp;  // the clear fields; the sealed data is not kept
    QString table;
    std::exception_ptr typeFailure;
    std::exception_ptr openFailure;  // SyncIntegrityException
    std::optional<Row> row;          // the plaintext with the envelope's sync fields laid over it
    std::exception_ptr rowFailure;   // an unreadable plaintext; raised only if the record wins
  };

  SyncEngine(SqliteDatabase& database, crypto::SecretBytes encryptionKey, QString deviceId);

  // Every row changed after `since` (ms), table by table in record-type order, deleted rows too.
  std::vector<EncryptedSyncRecord> collectLocalChanges(long long since);
  // Applies the records in order inside one transaction and returns how many were written.
  // A record that does not open raises SyncIntegrityException; any failure writes nothing.
  int applyRemoteChanges(const std::vector<EncryptedSyncRecord>& records);

  // The two halves of applyRemoteChanges: opening touches no database and may run on a worker;
  // applying merges the opened records in one transaction with the same rules and failures.
  static std::vector<OpenedRecord> openRemoteChanges(std::vector<EncryptedSyncRecord> records,
                                                     crypto::ByteView encryptionKey);
  int applyOpened(const std::vector<OpenedRecord>& records);

 private:
  SqliteDatabase& database_;
  crypto::SecretBytes encryptionKey_;
  QString deviceId_;
};

}  // namespace plivan
