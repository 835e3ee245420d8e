/*
 * Turns a push body into SyncRecords or into a refusal carrying an HTTP status. The size of the
 * body and the number of records are checked before any record is read. Each record is then read
 * field by field, and the first bad field ends the whole request. Text fields go through readText
 * and numeric ones through readNumber, both of which treat a null member as absent; each refusal
 * is either 400 from malformed or 413 from tooLarge.
 */
#include "server/sync/push_request.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace plivan::server {

namespace {

using Json = nlohmann::json;

PushRequestError malformed(const std::string& message) {
  return {400, "gecersiz_istek", message};
}

PushRequestError tooLarge(const std::string& message) {
  return {413, "istek_cok_buyuk", message};
}

// Any JSON number truncated toward zero, when it fits 64 bits.
std::optional<std::int64_t> truncatedInteger(const Json& value) {
  // Unsigned values above the int64 maximum, such as 2^63, are refused rather than wrapped.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  // Strings, booleans, arrays and objects are not numbers and are refused here.
  if (!value.is_number_float()) return std::nullopt;
  const double number = std::trunc(value.get<double>());
  // The test is written negated so that a NaN fails it too; the bounds are exactly -2^63 inclusive
  // and 2^63 exclusive, so 1.9 gives 1, -1.9 gives -1 and 1e19 is refused.
  if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  // A member set to null counts as absent, so an optional field may be sent as null.
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<PushRequestError> readText(const Json& object, const char* key, std::size_t cap, bool required,
                                         std::string& out) {
  const Json* value = member(object, key);
  if (value == nullptr) {
    if (required) return malformed(std::string("Kayıtta \"") + key + "\" alanı yok.");
    out.clear();
    return std::nullopt;
  }
  if (!value->is_string()) return malformed(std::string("Kayıttaki \"") + key + "\" alanı metin değil.");
  const auto& text = value->get_ref<const std::string&>();
  // A required text must be non-empty; the byte cap is checked after that, so an empty value gets
  // 400 and an over-long one 413.
  if (required && text.empty()) return malformed(std::string("Kayıttaki \"") + key + "\" alanı boş.");
  if (text.size() > cap) return tooLarge(std::string("Kayıttaki \"") + key + "\" alanı çok uzun.");
  out = text;
  return std::nullopt;
}

std::optional<PushRequestError> readNumber(const Json& object, const char* key, bool required,
                                           std::int64_t& out) {
  const Json* value = member(object, key);
  if (value == nullptr) {
    if (required) return malformed(std::string("Kayıtta \"") + key + "\" alanı yok.");
    // Only absence defaults to 0; a present value that is not a number still fails, even for an
    // optional field.
    out = 0;
    return std::nullopt;
  }
  const auto number = truncatedInteger(*value);
  if (!number) return malformed(std::string("Kayıttaki \"") + key + "\" alanı sayı değil.");
  out = *number;
  return std::nullopt;
}

}  // namespace

PushRequest readPushRequest(std::string_view body, const SyncLimits& limits) {
  // Both caps come before the record loop, so an oversized body is refused unparsed and a too-long
  // list before any record is read.
  if (body.size() > limits.maxPushBytes) return tooLarge("Gönderilen kayıtlar çok büyük.");
  // With exceptions off, invalid JSON yields a discarded value instead of throwing.
  const Json parsed = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return malformed("İstek gövdesi bir JSON nesnesi değil.");
  const Json* list = member(parsed, "kayitlar");
  if (list == nullptr || !list->is_array()) return malformed("İstekte \"kayitlar\" listesi yok.");
  if (list->size() > limits.maxRecordsPerPush) return tooLarge("Bir istekte çok fazla kayıt var.");

  std::vector<SyncRecord> records;
  records.reserve(list->size());
  for (const Json& item : *list) {
    if (!item.is_object()) return malformed("Kayıt bir JSON nesnesi değil.");
    SyncRecord record;
    // Fields are read in a fixed order and the first error is returned, so a record missing both
    // "id" and "tur" reports "id".
    if (auto error = readText(item, "id", limits.maxIdBytes, true, record.id)) return *error;
    if (auto error = readText(item, "tur", limits.maxTypeBytes, true, record.type)) return *error;
    if (auto error = readNumber(item, "guncelleme_zamani", true, record.changedAt)) return *error;
    if (auto error = readText(item, "cihaz_id", limits.maxDeviceIdBytes, false, record.deviceId))
      return *error;
    if (auto error = readNumber(item, "silindi", false, record.deleted)) return *error;
    if (auto error = readText(item, "sifreli_veri", limits.maxCiphertextBytes, true, record.ciphertext))
      return *error;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace plivan::server
