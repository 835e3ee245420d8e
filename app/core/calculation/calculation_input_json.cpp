/*
 * Builds a CalculationInput from a JSON object by reading its keys one by one and turning each
 * into the typed value the engine expects. Small helpers find a key, treat JSON null like an
 * absent key and check the value's kind. They also build a dotted or indexed path such as
 * filaments[2].weightGrams for the error text. Numbers pass through anyValue into MoneyUtils, so
 * the value types raise their own errors for refused values. The first problem met throws an
 * ArgumentError, so no later key is read.
 */
#include "core/calculation/calculation_input_json.h"

#include "base/errors.h"
#include "base/money/money_utils.h"

#include <climits>
#include <string>

namespace plivan {

namespace {

using Json = nlohmann::ordered_json;

QString pathText(const std::string& path) {
  return QString::fromStdString(path);
}

// Top-level keys have an empty path, so "printTimeHours" stays bare while nested keys become, for
// example, "vat.ratePercent".
std::string child(const std::string& path, const char* key) {
  return path.empty() ? std::string(key) : path + "." + key;
}

// A key set to null counts as absent, so an optional number reads as nullopt and a required one
// fails as missing.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& required(const Json& object, const std::string& path, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr) {
    throw ArgumentError(QStringLiteral("Eksik alan: ") + pathText(child(path, key)));
  }
  return *value;
}

const Json& object(const Json& value, const std::string& path) {
  if (!value.is_object()) throw ArgumentError(QStringLiteral("Nesne bekleniyordu: ") + pathText(path));
  return value;
}

const Json& array(const Json& value, const std::string& path) {
  if (!value.is_array()) throw ArgumentError(QStringLiteral("Liste bekleniyordu: ") + pathText(path));
  return value;
}

// Hands MoneyUtils the value in its own JSON kind; booleans, arrays, objects and anything else
// fall through to the error.
MoneyUtils::AnyValue anyValue(const Json& value, const std::string& path) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return value.get<long long>();
    case Json::value_t::number_unsigned: {
      const auto number = value.get<unsigned long long>();
      // An unsigned number above LLONG_MAX does not fit a long long, so it is passed on as its
      // decimal text instead.
      if (number <= static_cast<unsigned long long>(LLONG_MAX)) return static_cast<long long>(number);
      return QString::fromStdString(std::to_string(number));
    }
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    default:
      throw ArgumentError(QStringLiteral("Sayı veya metin bekleniyordu: ") + pathText(path));
  }
}

Decimal number(const Json& object, const std::string& path, const char* key) {
  return MoneyUtils::parseDecimal(anyValue(required(object, path, key), child(path, key)));
}

// Leaves parsing to the factory it feeds (FailureRate, TaxSettings, MarketplaceSettings,
// CalculationMode), each of which takes the raw value.
MoneyUtils::AnyValue numberValue(const Json& object, const std::string& path, const char* key) {
  return anyValue(required(object, path, key), child(path, key));
}

// Only top-level keys use this, so the key alone serves as the error path.
std::optional<Decimal> optionalNumber(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return MoneyUtils::parseDecimal(anyValue(*value, key));
}

bool boolean(const Json& object, const std::string& path, const char* key) {
  const Json& value = required(object, path, key);
  if (!value.is_boolean()) {
    throw ArgumentError(QStringLiteral("true veya false bekleniyordu: ") + pathText(child(path, key)));
  }
  return value.get<bool>();
}

std::string text(const Json& object, const std::string& path, const char* key) {
  const Json& value = required(object, path, key);
  if (!value.is_string())
    throw ArgumentError(QStringLiteral("Metin bekleniyordu: ") + pathText(child(path, key)));
  return value.get<std::string>();
}

// The list is required but may be empty; each element must be an object, and its index shows in
// the error path. Errors from FilamentUsage::create pass through unchanged.
std::vector<FilamentUsage> filaments(const Json& input) {
  std::vector<FilamentUsage> lines;
  const Json& list = array(required(input, "", "filaments"), "filaments");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = "filaments[" + std::to_string(i) + "]";
    const Json& line = object(list[i], path);
    lines.push_back(
        FilamentUsage::create(number(line, path, "weightGrams"), number(line, path, "pricePerKg")));
  }
  return lines;
}

std::vector<HardwareItem> hardwareItems(const Json& input) {
  std::vector<HardwareItem> items;
  const Json& list = array(required(input, "", "hardwareItems"), "hardwareItems");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = "hardwareItems[" + std::to_string(i) + "]";
    const Json& item = object(list[i], path);
    items.push_back(HardwareItem::create(QString::fromStdString(text(item, path, "name")),
                                         number(item, path, "quantity"), number(item, path, "unitPrice")));
  }
  return items;
}

// commissionBase must be text, but any name other than vatIncluded is read as vatExcluded instead
// of being refused.
MarketplaceSettings marketplace(const Json& input) {
  const Json& json = object(required(input, "", "marketplace"), "marketplace");
  const std::string base = text(json, "marketplace", "commissionBase");
  return MarketplaceSettings::fromPercentage(commissionBaseFromName(QString::fromStdString(base)),
                                             numberValue(json, "marketplace", "commissionPercent"),
                                             boolean(json, "marketplace", "commissionVatIsCost"),
                                             boolean(json, "marketplace", "enabled"),
                                             numberValue(json, "marketplace", "fixedFee"));
}

// percent is read before kind is compared, so a missing percent is reported even when kind is
// unknown.
std::shared_ptr<const CalculationMode> mode(const Json& input) {
  const Json& json = object(required(input, "", "mode"), "mode");
  const std::string kind = text(json, "mode", "kind");
  const MoneyUtils::AnyValue percent = numberValue(json, "mode", "percent");
  if (kind == "margin") return CalculationMode::reverseMargin(percent);
  if (kind == "markup") return CalculationMode::reverseMarkup(percent);
  throw ArgumentError(QStringLiteral("mode.kind \"margin\" veya \"markup\" olmalıdır."));
}

}  // namespace

// The first missing or wrong key in this reading order is the one reported. Only
// machineSupervisionRate falls back to a default Decimal when absent. Consumables are never read
// and stay empty.
CalculationInput CalculationInputJson::fromJson(const Json& json) {
  if (!json.is_object()) throw ArgumentError(QStringLiteral("Girdi bir JSON nesnesi olmalıdır."));
  CalculationInput input;
  input.filaments = filaments(json);
  input.printTimeHours = number(json, "", "printTimeHours");
  input.printerPowerWatts = number(json, "", "printerPowerWatts");
  input.electricityPricePerKwh = number(json, "", "electricityPricePerKwh");
  input.hourlyDepreciation = optionalNumber(json, "hourlyDepreciation");
  input.printerPurchasePrice = optionalNumber(json, "printerPurchasePrice");
  input.printerLifespanHours = optionalNumber(json, "printerLifespanHours");
  input.annualMaintenanceCost = optionalNumber(json, "annualMaintenanceCost");
  input.annualWorkingHours = optionalNumber(json, "annualWorkingHours");
  input.hardwareItems = hardwareItems(json);
  input.manualLaborHours = number(json, "", "manualLaborHours");
  input.laborRate = number(json, "", "laborRate");
  input.machineSupervisionRate = optionalNumber(json, "machineSupervisionRate").value_or(Decimal());
  input.packagingAndShippingCost = number(json, "", "packagingAndShippingCost");
  input.failureRate = FailureRate::fromPercentage(numberValue(json, "", "failureRatePercent"));
  // vat must be an object holding ratePercent and enabled; TaxSettings parses the percent.
  const Json& vat = object(required(json, "", "vat"), "vat");
  input.taxSettings =
      TaxSettings::fromPercentage(numberValue(vat, "vat", "ratePercent"), boolean(vat, "vat", "enabled"));
  input.marketplaceSettings = marketplace(json);
  input.calculationMode = mode(json);
  return input;
}

}  // namespace plivan
