/*
 * Maps the account profile to and from the JSON object stored in the session. toJson writes three
 * text fields and two flags. fromJson reads them back, strict about the text fields and lenient
 * about the flags, and copyWith replaces only the flags it is given.
 */
#include "core/account/account_profile.h"

#include "base/errors.h"

namespace plivan {

namespace {
// A key that is absent or holds anything but a JSON string, such as a number, throws FormatError
// naming that key.
QString requiredText(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) {
    throw FormatError(QStringLiteral("Oturum kaydında \"%1\" eksik.").arg(QLatin1String(key)));
  }
  return QString::fromStdString(it->get<std::string>());
}

// A missing or non-boolean flag reads as false, so a record lacking it still loads.
bool flag(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

AccountProfile AccountProfile::copyWith(std::optional<bool> dogrulandi, std::optional<bool> emanetVar) const {
  AccountProfile copy = *this;
  if (dogrulandi) copy.epostaDogrulandi = *dogrulandi;
  if (emanetVar) copy.anahtarEmanetiVar = *emanetVar;
  return copy;
}

nlohmann::ordered_json AccountProfile::toJson() const {
  nlohmann::ordered_json json;
  json["hesap_id"] = hesapId.toStdString();
  json["eposta"] = eposta.toStdString();
  json["kasa_id"] = kasaId.toStdString();
  json["eposta_dogrulandi"] = epostaDogrulandi;
  json["anahtar_emaneti_var"] = anahtarEmanetiVar;
  return json;
}

AccountProfile AccountProfile::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw FormatError(QStringLiteral("Oturum kaydı okunamadı."));
  return AccountProfile{requiredText(json, "hesap_id"), requiredText(json, "eposta"),
                        requiredText(json, "kasa_id"), flag(json, "eposta_dogrulandi"),
                        flag(json, "anahtar_emaneti_var")};
}

}  // namespace plivan
