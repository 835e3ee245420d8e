#include "data/services/json_backup_service.h"

#include "core/errors.h"
#include "data/database/local_date_time.h"
#include "data/database/row.h"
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

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include <climits>
#include <exception>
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

Json toJson(const Row& row) {
  Json object = Json::object();
  for (const auto [name, value] : row) object.emplace(name.toStdString(), toJson(value));
  return object;
}

template <typename Entity>
Json toJsonArray(const std::vector<Entity>& entities) {
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(entities.size());
  for (const Entity& entity : entities) array.push_back(toJson(entity.toMap()));
  return array;
}

Value toValue(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return {};
    case Json::value_t::boolean:
      return Value(json.get<bool>());
    case Json::value_t::number_integer:
      return Value(json.get<long long>());
    case Json::value_t::number_unsigned: {
      const auto number = json.get<unsigned long long>();
      if (number <= static_cast<unsigned long long>(LLONG_MAX)) return Value(static_cast<long long>(number));
      return Value(static_cast<double>(number));
    }
    case Json::value_t::number_float:
      return Value(json.get<double>());
    case Json::value_t::string:
      return Value(QString::fromStdString(json.get_ref<const std::string&>()));
    default:
      // A nested list or object fits no column: kept as bytes so the record's reader refuses it.
      return Value::blob(QByteArray::fromStdString(json.dump()));
  }
}

Row toRow(const Json& object) {
  Row row;
  for (const auto& [key, value] : object.items()) row.set(QString::fromStdString(key), toValue(value));
  return row;
}

// Writes every object of data[key] through `write` and counts them; a missing key or a value
// that is not a list counts 0.
template <typename Entity, typename Write>
int restoreArray(const Json& data, const char* key, Write write) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_array()) return 0;
  int count = 0;
  for (const Json& element : *it) {
    if (!element.is_object()) continue;
    write(Entity::fromMap(toRow(element)));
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

ImportSummary restore(SqliteDatabase& database, const Json& data) {
  ImportSummary summary;
  PrinterRepository printers(database);
  MaterialRepository materials(database);
  HardwarePresetRepository hardwarePresets(database);
  ConsumableRepository consumables(database);
  AppSettingsRepository settings(database);
  PrintJobRepository printJobs(database);
  SpoolRepository spools(database);
  StockMovementRepository stockMovements(database);
  CustomerRepository customers(database);
  OrderRepository orders(database);
  OrderItemRepository orderItems(database);

  summary.printers =
      restoreArray<PrinterEntity>(data, "printers", [&](const auto& e) { printers.insert(e); });
  summary.materials =
      restoreArray<MaterialEntity>(data, "materials", [&](const auto& e) { materials.insert(e); });
  summary.hardwarePresets = restoreArray<HardwarePresetEntity>(
      data, "hardware_presets", [&](const auto& e) { hardwarePresets.insert(e); });
  summary.consumables =
      restoreArray<ConsumableEntity>(data, "consumables", [&](const auto& e) { consumables.insert(e); });
  if (const auto it = data.find("app_settings"); it != data.end() && it->is_object()) {
    settings.saveSettings(AppSettingsEntity::fromMap(toRow(*it)));
  }
  summary.printJobs =
      restoreArray<PrintJobEntity>(data, "print_jobs", [&](const auto& e) { printJobs.insert(e); });
  summary.spools = restoreArray<SpoolEntity>(data, "spools", [&](const auto& e) { spools.insert(e); });
  summary.stockMovements = restoreArray<StockMovementEntity>(
      data, "stock_movements", [&](const auto& e) { stockMovements.insert(e); });
  summary.customers =
      restoreArray<CustomerEntity>(data, "customers", [&](const auto& e) { customers.insert(e); });
  summary.orders = restoreArray<OrderEntity>(data, "orders", [&](const auto& e) { orders.insert(e); });
  summary.orderItems =
      restoreArray<OrderItemEntity>(data, "order_items", [&](const auto& e) { orderItems.insert(e); });
  return summary;
}

}  // namespace

std::string JsonBackupService::exportBackup(const std::optional<QString>& password) {
  Json data = Json::object();
  data["exported_at"] = LocalDateTime::now().toString().toStdString();
  data["printers"] = toJsonArray(PrinterRepository(database_).getAll());
  data["materials"] = toJsonArray(MaterialRepository(database_).getAll());
  data["hardware_presets"] = toJsonArray(HardwarePresetRepository(database_).getAll());
  data["consumables"] = toJsonArray(ConsumableRepository(database_).getAll());
  data["app_settings"] = toJson(AppSettingsRepository(database_).getSettings().toMap());
  data["print_jobs"] = toJsonArray(PrintJobRepository(database_).getAll());
  data["spools"] = toJsonArray(SpoolRepository(database_).getAll(true));
  data["stock_movements"] = toJsonArray(StockMovementRepository(database_).getAll());
  data["customers"] = toJsonArray(CustomerRepository(database_).getAll(true));
  data["orders"] = toJsonArray(OrderRepository(database_).getAll(true));
  data["order_items"] = toJsonArray(OrderItemRepository(database_).getAll());

  constexpr auto kReplace = Json::error_handler_t::replace;
  const auto usable = usablePassword(password);
  if (!usable) {
    Json file{{"version", 2}, {"app", "3d_tornela"}, {"encrypted", false}};
    file["data"] = std::move(data);
    return file.dump(2, ' ', false, kReplace);
  }
  const Json sealed = EncryptionService::encrypt(data.dump(-1, ' ', false, kReplace), *usable);
  data = Json();
  return protectedFileText(sealed, LocalDateTime::now().toString().toStdString());
}

ImportSummary JsonBackupService::importBackup(const std::string& text,
                                              const std::optional<QString>& password) {
  const Json data = readDataObject(text, password);
  // One transaction instead of one commit per row; a failing row still keeps the rows before it.
  SqliteTransaction transaction(database_);
  try {
    const ImportSummary summary = restore(database_, data);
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
