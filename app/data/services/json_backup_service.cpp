#include "data/services/json_backup_service.h"

#include "base/errors.h"
#include "base/time/local_date_time.h"
#include "data/database/row.h"
#include "data/database/sqlite_statement.h"
#include "data/database/sqlite_transaction.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/consumable_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/order_item_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"
#include "data/services/encryption_service.h"
#include "data/services/json_scalar.h"

#include <QHash>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

namespace plivan {

Q_LOGGING_CATEGORY(lcBackup, "plivan.data.backup")

namespace {

using Json = nlohmann::ordered_json;

// The stored value with its storage class: integers stay integers, reals stay reals.
Json toJson(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return nullptr;
    case Value::Type::Integer:
      return *value.integer();
    case Value::Type::Real:
      return *value.number();
    case Value::Type::Text:
      return value.toText().toStdString();
    case Value::Type::Blob:
      return value.toBlob().toBase64().toStdString();
  }
  return nullptr;
}

// Writes the data object straight to text, row by row, exactly as the JSON library would print
// the same tree (same indentation, escaping and number forms) without building the tree: for a
// large workshop the tree cost more than the rest of the export. Scalars go through the
// library's own serializer, so their text cannot drift from it.
class DataWriter {
 public:
  // indentStep < 0: compact form; otherwise pretty form starting at `baseIndent`.
  DataWriter(std::string& out, int indentStep, unsigned baseIndent)
      : out_(out),
        serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                    Json::error_handler_t::replace),
        pretty_(indentStep >= 0),
        step_(pretty_ ? static_cast<unsigned>(indentStep) : 0U),
        indent_(baseIndent) {}

  void beginObject() { open('{'); }
  void endObject() { close('}', "{}"); }
  void beginArray() { open('['); }
  void endArray() { close(']', "[]"); }

  // Starts the next member of the current object; its value follows.
  void key(const std::string& name) {
    nextItem();
    scalar(Json(name));
    out_ += pretty_ ? ": " : ":";
  }
  // A column name: plain identifiers need no escaping and are written as they are.
  void columnKey(const QString& name) {
    const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
      return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
    if (!plain) return key(name.toStdString());
    nextItem();
    out_ += '"';
    for (const QChar c : name) out_ += static_cast<char>(c.unicode());
    out_ += pretty_ ? "\": " : "\":";
  }
  // Starts the next element of the current array; its value follows.
  void element() { nextItem(); }

  void scalar(const Json& value) { serializer_.dump(value, false, false, 0); }

  void row(const Row& row) {
    beginObject();
    for (const auto [name, value] : row) {
      columnKey(name);
      scalar(toJson(value));
    }
    endObject();
  }

 private:
  void open(char bracket) {
    out_ += bracket;
    counts_.push_back(0);
  }
  void nextItem() {
    if (counts_.back()++ > 0) out_ += ',';
    if (pretty_) {
      out_ += '\n';
      out_.append(indent_ + step_ * counts_.size(), ' ');
    }
  }
  void close(char bracket, const char* empty) {
    const int count = counts_.back();
    counts_.pop_back();
    if (count == 0) {
      out_.pop_back();
      out_ += empty;
      return;
    }
    if (pretty_) {
      out_ += '\n';
      out_.append(indent_ + step_ * counts_.size(), ' ');
    }
    out_ += bracket;
  }

  std::string& out_;
  nlohmann::detail::serializer<Json> serializer_;
  bool pretty_;
  unsigned step_;
  unsigned indent_;
  std::vector<int> counts_;
};

const QString kSyncColumns[] = {QStringLiteral("guncelleme_zamani"), QStringLiteral("silindi"),
                                QStringLiteral("cihaz_id")};

// The profile and print-job records carry no sync columns in their map form, yet the stored rows
// have them. The backup keeps them beside the map form (readers that do not know them skip
// them), so a restore gives back a tombstone as stored.
class StoredSyncColumns {
 public:
  StoredSyncColumns(SqliteDatabase& database, const char* table) {
    database.rawQueryEach(QStringLiteral("SELECT id, guncelleme_zamani, silindi, cihaz_id FROM %1")
                              .arg(QString::fromLatin1(table)),
                          {}, [&](const Row& row) {
                            byId_.insert(row.value(0).toText(), {row.value(1), row.value(2), row.value(3)});
                          });
  }
  void appendTo(Row& map) const {
    const auto found = byId_.constFind(map.value(QStringLiteral("id")).toText());
    if (found == byId_.constEnd()) return;
    for (size_t i = 0; i < 3; ++i) map.set(kSyncColumns[i], found->at(i));
  }

 private:
  QHash<QString, std::array<Value, 3>> byId_;
};

template <typename Entity>
void writeArray(DataWriter& writer, const char* key, const std::vector<Entity>& entities,
                const StoredSyncColumns* sync = nullptr) {
  writer.key(key);
  writer.beginArray();
  for (const Entity& entity : entities) {
    writer.element();
    Row map = entity.toMap();
    if (sync) sync->appendTo(map);
    writer.row(map);
  }
  writer.endArray();
}

Value toValue(const Json& json) {
  if (auto value = jsonScalarToValue(json)) return *value;
  if (json.is_discarded()) return {};
  // A nested list or object fits no column: kept as bytes so the record's reader refuses it.
  return Value::blob(QByteArray::fromStdString(json.dump()));
}

Row toRow(const Json& object) {
  Row row;
  for (const auto& [key, value] : object.items()) row.set(QString::fromStdString(key), toValue(value));
  return row;
}

// Restored rows are changes made on this device now: each is stamped with the restore time, as
// every repository write stamps its row, so the next sync run sends it. The stamp in the file is
// older than the last run (or 0 in files without the sync keys) and would never travel, and the
// other devices would keep their newer rows. A tombstone stays as the file has it. The device ID
// follows the repositories: a profile or print-job write clears it, the other records keep theirs.
void stampRestored(Row& map, const Row& fromFile, bool profileRecord, long long restoreTime) {
  map.set(kSyncColumns[0], restoreTime);
  if (!profileRecord) return;
  map.set(kSyncColumns[1], fromFile.value(kSyncColumns[1]).integer().value_or(0));
  map.set(kSyncColumns[2], QString());
}

// Inserts (replacing by id) the rows of one table through one prepared statement: preparing a
// statement for every row cost more than writing it.
class RowWriter {
 public:
  RowWriter(SqliteDatabase& database, QString table) : database_(database), table_(std::move(table)) {}

  void write(const Row& row) {
    if (!statement_ || row.columnNames() != columns_) {
      columns_ = row.columnNames();
      QStringList quoted;
      for (const QString& column : columns_) quoted << SqliteDatabase::quoteIdentifier(column);
      statement_.emplace(database_.prepare(
          QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
              .arg(SqliteDatabase::quoteIdentifier(table_), quoted.join(QLatin1Char(',')),
                   QStringList(columns_.size(), QStringLiteral("?")).join(QLatin1Char(',')))));
    }
    statement_->reset();
    statement_->bindAll(row.values());
    statement_->execute();
  }

 private:
  SqliteDatabase& database_;
  QString table_;
  QStringList columns_;
  std::optional<SqliteStatement> statement_;
};

// Stores one backed-up row through its record (which refuses a row it cannot read) with exactly
// its data values and the restore's sync stamp.
template <typename Entity>
void restoreRow(RowWriter& writer, const Json& object, bool profileRecord, const LocalDateTime& restoredAt,
                long long restoreTime) {
  const Row fromFile = toRow(object);
  Row map;
  if constexpr (std::is_same_v<Entity, AppSettingsEntity>) {
    map = Entity::fromMap(fromFile, restoredAt).toMap();  // a missing change time is the restore's
  } else {
    map = Entity::fromMap(fromFile).toMap();
  }
  stampRestored(map, fromFile, profileRecord, restoreTime);
  writer.write(map);
}

// Writes every object of data[key] into the table of the same name and counts them; a missing
// key or a value that is not a list counts 0.
template <typename Entity>
int restoreArray(SqliteDatabase& database, const Json& data, const char* key, const LocalDateTime& restoredAt,
                 long long restoreTime, bool profileRecord = false) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_array()) return 0;
  RowWriter writer(database, QString::fromLatin1(key));
  int count = 0;
  for (const Json& element : *it) {
    if (!element.is_object()) continue;
    restoreRow<Entity>(writer, element, profileRecord, restoredAt, restoreTime);
    ++count;
  }
  return count;
}

// The protected file as the JSON encoder would indent it. Written directly because every value is
// Base64 or a date-time text (nothing to escape), and escaping the cipher text char by char costs
// seconds on a large workshop.
std::string protectedFileText(const Json& sealed, const std::string& exportedAt) {
  const auto& salt = sealed.at("salt").get_ref<const std::string&>();
  const auto& iv = sealed.at("iv").get_ref<const std::string&>();
  const auto& cipherText = sealed.at("cipherText").get_ref<const std::string&>();
  std::string text;
  text.reserve(cipherText.size() + 256);
  text += "{\n  \"encrypted\": true,\n  \"salt\": \"";
  text += salt;
  text += "\",\n  \"iv\": \"";
  text += iv;
  text += "\",\n  \"cipherText\": \"";
  text += cipherText;
  text += "\",\n  \"version\": 2,\n  \"app\": \"3d_tornela\",\n  \"exported_at\": \"";
  text += exportedAt;
  text += "\"\n}";
  return text;
}

std::optional<QString> usablePassword(const std::optional<QString>& password) {
  if (!password) return std::nullopt;
  QString trimmed = password->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

Json parseOrNull(const std::string& text) {
  return Json::parse(text, nullptr, false);
}

// Decrypts and parses everything before the first write, so a bad password or bad JSON leaves
// the database untouched.
Json readDataObject(const std::string& text, const std::optional<QString>& password) {
  Json root = parseOrNull(text);
  if (!root.is_object()) throw FormatError(QStringLiteral("Geçersiz yedek dosyası yapısı."));
  const auto encrypted = root.find("encrypted");
  if (encrypted != root.end() && encrypted->is_boolean() && encrypted->get<bool>()) {
    const auto usable = usablePassword(password);
    if (!usable) {
      throw ArgumentError(
          QStringLiteral("Bu yedek dosyası parola ile korunmaktadır. Lütfen parolayı giriniz."));
    }
    Json data = parseOrNull(EncryptionService::decrypt(root, *usable));
    if (!data.is_object()) throw FormatError(QStringLiteral("Çözülen veri geçerli bir JSON haritası değil."));
    return data;
  }
  const auto data = root.find("data");
  if (data != root.end() && data->is_object()) return std::move(*data);
  return root;
}

ImportSummary restore(SqliteDatabase& database, const Clock& clock, const Json& data) {
  const long long micros = clock.epochMicroseconds();
  const LocalDateTime at = LocalDateTime::fromEpochMicroseconds(micros);
  const long long now = micros / 1000;
  ImportSummary summary;
  summary.printers = restoreArray<PrinterEntity>(database, data, "printers", at, now, true);
  summary.materials = restoreArray<MaterialEntity>(database, data, "materials", at, now, true);
  summary.hardwarePresets =
      restoreArray<HardwarePresetEntity>(database, data, "hardware_presets", at, now, true);
  summary.consumables = restoreArray<ConsumableEntity>(database, data, "consumables", at, now, true);
  if (const auto it = data.find("app_settings"); it != data.end() && it->is_object()) {
    RowWriter writer(database, QStringLiteral("app_settings"));
    restoreRow<AppSettingsEntity>(writer, *it, true, at, now);
  }
  summary.printJobs = restoreArray<PrintJobEntity>(database, data, "print_jobs", at, now, true);
  summary.spools = restoreArray<SpoolEntity>(database, data, "spools", at, now);
  summary.stockMovements = restoreArray<StockMovementEntity>(database, data, "stock_movements", at, now);
  summary.customers = restoreArray<CustomerEntity>(database, data, "customers", at, now);
  summary.orders = restoreArray<OrderEntity>(database, data, "orders", at, now);
  summary.orderItems = restoreArray<OrderItemEntity>(database, data, "order_items", at, now);
  return summary;
}

}  // namespace

namespace {

// The data object in the fixed key order, each list read through its repository.
void writeDataObject(DataWriter& writer, SqliteDatabase& database, const Clock& clock) {
  const auto stored = [&](const char* table) {
    return StoredSyncColumns(database, table);
  };
  writer.beginObject();
  writer.key("exported_at");
  writer.scalar(clock.now().toString().toStdString());
  const auto printers = stored("printers");
  writeArray(writer, "printers", PrinterRepository(database, clock).getAll(), &printers);
  const auto materials = stored("materials");
  writeArray(writer, "materials", MaterialRepository(database, clock).getAll(), &materials);
  const auto presets = stored("hardware_presets");
  writeArray(writer, "hardware_presets", HardwarePresetRepository(database, clock).getAll(), &presets);
  const auto consumables = stored("consumables");
  writeArray(writer, "consumables", ConsumableRepository(database, clock).getAll(), &consumables);
  writer.key("app_settings");
  Row settings = AppSettingsRepository(database, clock).getSettings().toMap();
  stored("app_settings").appendTo(settings);
  writer.row(settings);
  const auto printJobs = stored("print_jobs");
  writeArray(writer, "print_jobs", PrintJobRepository(database, clock).getAll(), &printJobs);
  writeArray(writer, "spools", SpoolRepository(database, clock).getAll(true));
  writeArray(writer, "stock_movements", StockMovementRepository(database, clock).getAll());
  writeArray(writer, "customers", CustomerRepository(database, clock).getAll(true));
  writeArray(writer, "orders", OrderRepository(database, clock).getAll(true));
  writeArray(writer, "order_items", OrderItemRepository(database, clock).getAll());
  writer.endObject();
}

}  // namespace

std::string JsonBackupService::exportBackup(const std::optional<QString>& password) {
  const auto usable = usablePassword(password);
  std::string text;
  if (!usable) {
    text = "{\n  \"version\": 2,\n  \"app\": \"3d_tornela\",\n  \"encrypted\": false,\n  \"data\": ";
    DataWriter writer(text, 2, 2);
    writeDataObject(writer, database_, clock_);
    text += "\n}";
    return text;
  }
  DataWriter writer(text, -1, 0);
  writeDataObject(writer, database_, clock_);
  const Json sealed = EncryptionService::encrypt(text, *usable);
  text = std::string();
  return protectedFileText(sealed, clock_.now().toString().toStdString());
}

ImportSummary JsonBackupService::importBackup(const std::string& text,
                                              const std::optional<QString>& password) {
  const Json data = readDataObject(text, password);
  // One transaction instead of one commit per row; a failing row still keeps the rows before it.
  SqliteTransaction transaction(database_);
  try {
    const ImportSummary summary = restore(database_, clock_, data);
    transaction.commit();
    return summary;
  } catch (...) {
    try {
      transaction.commit();
    } catch (const std::exception& e) {
      qCWarning(lcBackup) << "Could not keep the rows restored before the failure:" << e.what();
    }
    throw;
  }
}

}  // namespace plivan
