#pragma once

#include "base/time/clock.h"
#include "data/services/import_summary.h"

#include <QString>

#include <optional>
#include <string>

namespace plivan {

class SqliteDatabase;

// Writes every record of the workshop into one JSON file, optionally password protected, and
// restores such a file through the repositories. The file format is shared with older releases.
class JsonBackupService {
 public:
  // `clock` gives the export time and the restore's stamps.
  JsonBackupService(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // The backup file text (UTF-8). A password that is absent or blank after trimming gives the
  // plain form; any other is trimmed and protects the file.
  std::string exportBackup(const std::optional<QString>& password = std::nullopt);

  // Writes the rows of a backup file and counts them. Every restored row is stamped with the
  // restore time, so the next sync run sends it; its data columns and `silindi` are the file's.
  // Nothing is written when the text, the password or the decrypted data is rejected. A row that
  // cannot be read ends the restore with its error; the rows before it stay written.
  ImportSummary importBackup(const std::string& text, const std::optional<QString>& password = std::nullopt);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
