/*
 * Turns the bytes of a signed release manifest into a SurumManifest and its ArtifactInfo entries.
 * fromBytes parses the JSON once, refuses anything that is not an object, then reads each key
 * through small helpers: optionalText for text keys, buildCode for the build code and elementText
 * for notes. Absent or null keys keep the struct's defaults. A key that is present with the wrong
 * kind ends the parse through wrongKind with FormatError, while notes, windows and linux values of
 * another kind are simply skipped.
 */
#include "core/update/surum_manifest.h"

#include "base/errors.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace plivan {

namespace {

using Json = nlohmann::ordered_json;

// Never returns, so buildCode can end on it without a return value.
[[noreturn]] void wrongKind(const char* key) {
  throw FormatError(
      QStringLiteral("Sürüm manifestinde \"%1\" alanı beklenen türde değil.").arg(QLatin1String(key)));
}

// Missing or null keys give the default; other kinds than text are refused.
QString optionalText(const Json& object, const char* key, const QString& fallback) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_string()) wrongKind(key);
  return QString::fromStdString(it->get<std::string>());
}

// Accepts any JSON number: 42 gives 42, 42.9 gives 42 after truncation, and an unsigned value
// above the largest qint64 is refused rather than wrapped to a negative code.
qint64 buildCode(const Json& object) {
  const auto it = object.find("kod");
  if (it == object.end() || it->is_null()) return 0;
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) wrongKind("kod");
    return static_cast<qint64>(value);
  }
  if (it->is_number_float()) {
    const double value = std::trunc(it->get<double>());
    // Outside this range the cast would be undefined; such a code is not a build code.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) wrongKind("kod");
    return static_cast<qint64>(value);
  }
  wrongKind("kod");
}

// Text notes are taken as they are. Any other element, such as the number 3 or an object, becomes
// its compact JSON text, with invalid UTF-8 replaced instead of throwing.
QString elementText(const Json& element) {
  if (element.is_string()) return QString::fromStdString(element.get<std::string>());
  return QString::fromStdString(element.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

ArtifactInfo ArtifactInfo::fromJson(const Json& json) {
  ArtifactInfo info;
  info.url = optionalText(json, "url", QString());
  info.sha256 = optionalText(json, "sha256", QString()).trimmed().toLower();
  return info;
}

SurumManifest SurumManifest::fromBytes(const QByteArray& bytes) {
  Json json;
  try {
    json = Json::parse(bytes.constBegin(), bytes.constEnd());
  } catch (const Json::exception&) {
    throw FormatError(QStringLiteral("Sürüm manifesti geçerli bir JSON değil."));
  }
  if (!json.is_object()) throw FormatError(QStringLiteral("Sürüm manifesti bir JSON nesnesi değil."));

  SurumManifest manifest;
  manifest.surum = optionalText(json, "surum", manifest.surum);
  manifest.kod = buildCode(json);
  if (const auto notes = json.find("notlar"); notes != json.end() && notes->is_array()) {
    for (const auto& note : *notes) manifest.notlar.append(elementText(note));
  }
  if (const auto windows = json.find("windows"); windows != json.end() && windows->is_object()) {
    manifest.windows = ArtifactInfo::fromJson(*windows);
  }
  if (const auto package = json.find("linux"); package != json.end() && package->is_object()) {
    manifest.linuxArtifact = ArtifactInfo::fromJson(*package);
  }
  // Unlike the windows and linux keys, an android value that is not an object is an error. Inside
  // it, each ABI key keeps its manifest order, and entries that are not objects are dropped.
  if (const auto android = json.find("android"); android != json.end() && !android->is_null()) {
    if (!android->is_object()) wrongKind("android");
    for (const auto& [abi, value] : android->items()) {
      if (!value.is_object()) continue;
      manifest.android.emplace_back(QString::fromStdString(abi), ArtifactInfo::fromJson(value));
    }
  }
  return manifest;
}

}  // namespace plivan
