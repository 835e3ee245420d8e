// Pulled sync data against a real database. The first byte picks what the rest is:
//  even: a page's "kayitlar" list (JSON) read into records and applied, each record opened
//        under the fuzz key (seeds hold records sealed under it);
//  odd:  the plaintext of one record, sealed under the fuzz key and applied, so the row reader
//        and the statement builder see arbitrary column names and values.
// Either the page applies or it fails with a PlivanError; nothing may crash, hang or leak.
#include "base/errors.h"
#include "base/time/system_clock.h"
#include "core/sync/encrypted_sync_record.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_engine.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"

#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// 32 bytes of 0x42: the key the corpus records are sealed under.
const plivan::crypto::SecretBytes& fuzzKey() {
  static const plivan::crypto::SecretBytes key(std::vector<std::uint8_t>(32, 0x42));
  return key;
}

std::vector<plivan::EncryptedSyncRecord> readPage(const std::string& text) {
  std::vector<plivan::EncryptedSyncRecord> records;
  const auto list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return records;
  for (const auto& item : list) records.push_back(plivan::EncryptedSyncRecord::fromJson(item));
  return records;
}

plivan::EncryptedSyncRecord sealed(const std::string& plaintext) {
  plivan::EncryptedSyncRecord record{
      QStringLiteral("fz_1"), QStringLiteral("yazici"), 5, QStringLiteral("device_f"), 0, {}};
  record.sifreliVeri = plivan::SyncCrypto::encryptUtf8(plaintext, fuzzKey(), record.associatedData());
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  plivan::SqliteDatabase& db = database();
  plivan::SqliteTransaction scope(db);  // never committed: every input starts from the same file
  try {
    const auto records = (data[0] % 2 == 0) ? readPage(rest) : std::vector{sealed(rest)};
    for (const auto& record : records) {
      try {
        (void)plivan::SyncCrypto::decryptData(record.sifreliVeri, fuzzKey(), record.associatedData());
      } catch (const plivan::FormatError&) {
      }
    }
    (void)plivan::SyncEngine(db, fuzzKey(), QStringLiteral("device_x")).applyRemoteChanges(records);
  } catch (const plivan::PlivanError&) {
  }
  return 0;
}
