/*
 * Converts a sync record to and from its JSON wire form, and builds the byte string that ties its
 * clear fields to the sealed payload. fromJson reads each key through find, requiredText and
 * truncatedNumber. Any missing or mistyped required value ends in unreadable, which throws
 * FormatError naming the key. associatedData covers id, tur, guncellemeZamani and silindi, but not
 * cihazId or sifreliVeri.
 */
#include "core/sync/encrypted_sync_record.h"

#include "base/errors.h"

#include <cmath>

namespace plivan {

namespace {

[[noreturn]] void unreadable(const char* key) {
  throw FormatError(
      QStringLiteral("Eşitleme kaydı okunamadı: \"%1\" alanı eksik veya hatalı.").arg(QLatin1String(key)));
}

// A JSON null counts as a missing key, so optional fields sent as null keep their defaults.
const nlohmann::json* find(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString requiredText(const nlohmann::json& object, const char* key) {
  const auto* value = find(object, key);
  if (value == nullptr || !value->is_string()) unreadable(key);
  return QString::fromStdString(value->get_ref<const std::string&>());
}

// Any JSON number, truncated toward zero; one that does not fit a 64-bit integer is unreadable.
long long truncatedNumber(const nlohmann::json& value, const char* key) {
  // Unsigned must be tested first: nlohmann also reports unsigned values as integers, and get<long
  // long> would wrap a value above LLONG_MAX.
  if (value.is_number_unsigned()) {
    const auto number = value.get<unsigned long long>();
    if (number > static_cast<unsigned long long>(LLONG_MAX)) unreadable(key);
    return static_cast<long long>(number);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    // Truncation goes toward zero: 1.9 reads as 1 and -1.9 as -1.
    const double number = std::trunc(value.get<double>());
    // ±2^63 are exact doubles; anything from 2^63 up, below -2^63, or NaN does not fit.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) unreadable(key);
    return static_cast<long long>(number);
  }
  // Reached by strings, booleans, arrays and objects, which are not JSON numbers.
  unreadable(key);
}

}  // namespace

nlohmann::ordered_json EncryptedSyncRecord::toJson() const {
  nlohmann::ordered_json object;
  object["id"] = id.toStdString();
  object["tur"] = tur.toStdString();
  object["guncelleme_zamani"] = guncellemeZamani;
  object["cihaz_id"] = cihazId.toStdString();
  object["silindi"] = silindi;
  object["sifreli_veri"] = sifreliVeri.toStdString();
  return object;
}

EncryptedSyncRecord EncryptedSyncRecord::fromJson(const nlohmann::json& object) {
  if (!object.is_object())
    throw FormatError(QStringLiteral("Eşitleme kaydı okunamadı: kayıt bir nesne değil."));
  EncryptedSyncRecord record;
  record.id = requiredText(object, "id");
  record.tur = requiredText(object, "tur");
  const auto* time = find(object, "guncelleme_zamani");
  // A null time counts as missing, so this required field can never fall back to its default of 0.
  if (time == nullptr) unreadable("guncelleme_zamani");
  record.guncellemeZamani = truncatedNumber(*time, "guncelleme_zamani");
  if (const auto* device = find(object, "cihaz_id")) {
    if (!device->is_string()) unreadable("cihaz_id");
    record.cihazId = QString::fromStdString(device->get_ref<const std::string&>());
  }
  // A whole float such as 1.0 reads as 1, while true throws because a boolean is not a number.
  if (const auto* deleted = find(object, "silindi")) record.silindi = truncatedNumber(*deleted, "silindi");
  record.sifreliVeri = requiredText(object, "sifreli_veri");
  return record;
}

QByteArray EncryptedSyncRecord::associatedData() const {
  return associatedData(id, tur, guncellemeZamani, silindi);
}

QByteArray EncryptedSyncRecord::associatedData(const QString& id, const QString& tur,
                                               long long guncellemeZamani, long long silindi) {
  // For id "a", tur "b", time 5 and silindi 0, the result is "a|b|5|0".
  QByteArray data = id.toUtf8();
  data += '|';
  data += tur.toUtf8();
  data += '|';
  data += QByteArray::number(guncellemeZamani);
  data += '|';
  data += QByteArray::number(silindi);
  return data;
}

}  // namespace plivan
