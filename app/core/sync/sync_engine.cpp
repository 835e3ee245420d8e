#include "core/sync/sync_engine.h"

#include "base/errors.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_integrity_exception.h"
#include "core/sync/sync_record_type.h"
#include "data/database/sqlite_transaction.h"
#include "data/repositories/sync_row_repository.h"
#include "data/services/json_scalar.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace plivan {

namespace {

using Json = nlohmann::ordered_json;

const QString kId = QStringLiteral("id");
const QString kTime = QStringLiteral("guncelleme_zamani");
const QString kDeleted = QStringLiteral("silindi");
const QString kDevice = QStringLiteral("cihaz_id");

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escaped{};
          std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(c));
          out += escaped.data();
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The stored value with its storage class, so the receiver writes back the same class: a real
// always carries a fraction or an exponent (1000.0), an integer never does.
void appendJsonValue(std::string& out, const Value& value) {
  std::array<char, 32> number{};
  switch (value.type()) {
    case Value::Type::Null:
      out += "null";
      return;
    case Value::Type::Integer: {
      const auto end = std::to_chars(number.begin(), number.end(), *value.integer()).ptr;
      out.append(number.data(), end);
      return;
    }
    case Value::Type::Real: {
      const double real = *value.number();
      if (!std::isfinite(real)) {
        out += "null";  // JSON has no infinity; SQLite keeps no NaN
        return;
      }
      const auto end = std::to_chars(number.begin(), number.end(), real).ptr;
      const std::string_view text(number.data(), static_cast<std::size_t>(end - number.data()));
      out += text;
      if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
      return;
    }
    case Value::Type::Text:
      appendJsonString(out, value.toText().toStdString());
      return;
    case Value::Type::Blob:
      appendJsonString(out, value.toBlob().toBase64().toStdString());
      return;
  }
}

// The row as one JSON object, columns in table order.
std::string plaintextOf(const Row& row) {
  std::string out = "{";
  for (int i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, row.columnName(i).toStdString());
    out += ':';
    appendJsonValue(out, row.value(i));
  }
  out += '}';
  return out;
}

[[noreturn]] void unreadablePlaintext(const QString& id) {
  throw FormatError(QStringLiteral("Eşitleme kaydının verisi okunamadı (ID: ") + id + QLatin1Char(')'));
}

Value toValue(const Json& json, const QString& id) {
  if (auto value = jsonScalarToValue(json)) return *value;
  unreadablePlaintext(id);  // a list or an object fits no column
}

// The pulled row with the envelope's sync fields laid over its own.
Row rowOf(const std::string& plaintext, const EncryptedSyncRecord& record) {
  const Json object = Json::parse(plaintext, nullptr, false);
  if (!object.is_object()) unreadablePlaintext(record.id);
  Row row;
  for (const auto& [key, value] : object.items())
    row.set(QString::fromStdString(key), toValue(value, record.id));
  row.set(kId, record.id);
  row.set(kTime, record.guncellemeZamani);
  row.set(kDevice, record.cihazId);
  row.set(kDeleted, record.silindi);
  return row;
}

// The newer change time wins; on equal times the greater device ID (ordinal); else the local row.
bool remoteWins(const SyncRowStamp& local, const EncryptedSyncRecord& record) {
  if (local.time != record.guncellemeZamani) return record.guncellemeZamani > local.time;
  return QString::compare(record.cihazId, local.device, Qt::CaseSensitive) > 0;
}

}  // namespace

SyncEngine::SyncEngine(SqliteDatabase& database, crypto::SecretBytes encryptionKey, QString deviceId)
    : database_(database), encryptionKey_(std::move(encryptionKey)), deviceId_(std::move(deviceId)) {}

std::vector<EncryptedSyncRecord> SyncEngine::collectLocalChanges(long long since) {
  std::vector<EncryptedSyncRecord> records;
  SyncRowRepository rows(database_);
  for (const SyncRecordType type : SyncRecordType::values()) {
    // Read first, sealed after: the table is not held open while the rows are encrypted.
    std::vector<Row> changed;
    rows.forEachChangedSince(type.tableName(), since, [&](const Row& row) { changed.push_back(row); });
    for (const Row& row : changed) {
      const auto id = row.value(kId).text();
      if (!id)
        throw FormatError(QStringLiteral("Eşitlenecek satırın kimliği metin değil: ") + type.tableName());
      EncryptedSyncRecord record;
      record.id = *id;
      record.tur = type.wireName();
      record.guncellemeZamani = row.value(kTime).toInt(0);
      const QString ownDevice = row.value(kDevice).toText();
      record.cihazId = ownDevice.isEmpty() ? deviceId_ : ownDevice;
      record.silindi = row.value(kDeleted).toInt(0);
      record.sifreliVeri = SyncCrypto::encryptUtf8(plaintextOf(row), encryptionKey_, record.associatedData());
      records.push_back(std::move(record));
    }
  }
  return records;
}

int SyncEngine::applyRemoteChanges(const std::vector<EncryptedSyncRecord>& records) {
  return applyOpened(openRemoteChanges(records, encryptionKey_));
}

std::vector<SyncEngine::OpenedRecord> SyncEngine::openRemoteChanges(std::vector<EncryptedSyncRecord> records,
                                                                    crypto::ByteView encryptionKey) {
  std::vector<OpenedRecord> opened;
  opened.reserve(records.size());
  for (EncryptedSyncRecord& record : records) {
    OpenedRecord entry;
    try {
      entry.table = SyncRecordType::fromWireName(record.tur).tableName();
    } catch (...) {
      entry.typeFailure = std::current_exception();
    }
    if (!entry.typeFailure) {
      std::string plaintext;
      try {
        plaintext = SyncCrypto::decryptUtf8(record.sifreliVeri, encryptionKey, record.associatedData());
      } catch (const std::exception&) {
        entry.openFailure = std::make_exception_ptr(SyncIntegrityException(record.id));
      }
      if (!entry.openFailure) {
        try {
          entry.row = rowOf(plaintext, record);
        } catch (...) {
          entry.rowFailure = std::current_exception();
        }
      }
    }
    record.sifreliVeri.clear();
    entry.stamp = std::move(record);
    opened.push_back(std::move(entry));
  }
  return opened;
}

int SyncEngine::applyOpened(const std::vector<OpenedRecord>& records) {
  SqliteTransaction transaction(database_);
  int count = 0;
  {
    SyncRowRepository rows(database_);
    for (const OpenedRecord& entry : records) {
      if (entry.typeFailure) std::rethrow_exception(entry.typeFailure);
      const EncryptedSyncRecord& record = entry.stamp;
      auto local = rows.getStamp(entry.table, record.id);
      // Opened before the comparison: a damaged record stops the page even if it would lose.
      if (entry.openFailure) std::rethrow_exception(entry.openFailure);
      // An empty local device ID means this device: compare with the ID its own pushes carry, or
      // two devices that changed a row at the same millisecond would each take the other's row.
      if (local && local->device.isEmpty()) local->device = deviceId_;
      if (local && !remoteWins(*local, record)) continue;
      if (entry.rowFailure) std::rethrow_exception(entry.rowFailure);
      if (local) {
        rows.update(entry.table, *entry.row, record.id);
      } else {
        rows.insertOrReplace(entry.table, *entry.row);
      }
      ++count;
    }
  }
  transaction.commit();
  return count;
}

}  // namespace plivan
