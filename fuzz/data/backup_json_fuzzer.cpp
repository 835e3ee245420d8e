// Arbitrary backup file text restored into a real database: the restore must either succeed or
// fail with a PlivanError, never crash, hang or leak. Each input is rolled back afterwards.
#include "base/errors.h"
#include "base/time/system_clock.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "data/services/json_backup_service.h"

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

const plivan::Clock& fuzzClock() {
  static const plivan::SystemClock clock;
  return clock;
}

plivan::SqliteDatabase& database() {
  static QTemporaryDir dir;
  static std::unique_ptr<plivan::SqliteDatabase> handle =
      plivan::AppDatabase::openAt(dir.filePath(QStringLiteral("fuzz.db")), fuzzClock());
  return *handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  plivan::SqliteDatabase& db = database();
  plivan::SqliteTransaction scope(db);  // never committed: every input starts from the same file
  try {
    (void)plivan::JsonBackupService(db, fuzzClock()).importBackup(text, QStringLiteral("parola"));
  } catch (const plivan::PlivanError&) {
  }
  return 0;
}
