/*
 * Converts the folder-watch settings to and from JSON and makes changed copies. toJson always
 * writes all three keys, with null for a missing folder. fromJson accepts any object, keeps
 * defaults for missing keys and turns every parse or type error into FormatError.
 */
#include "core/slicer_watch/slicer_watcher_config.h"

#include "base/errors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plivan {

namespace {

const char* const kEnabledKey = "is_enabled";
const char* const kFolderKey = "watched_directory_path";
const char* const kDebounceKey = "debounce_ms";

// Truncates towards zero; values beyond any sensible delay saturate instead of overflowing.
qint64 truncatedMilliseconds(double value) {
  // NaN has no integer value and clamp cannot order it, so it is rejected; infinities clamp to
  // ±1e15. Example: 1500.9 becomes 1500, -2.5 becomes -2.
  if (std::isnan(value)) throw FormatError(QStringLiteral("Geçersiz bekleme süresi."));
  constexpr double kLimit = 1e15;
  return static_cast<qint64>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

SlicerWatcherConfig SlicerWatcherConfig::copyWith(bool enabled, std::optional<QString> folder) const {
  SlicerWatcherConfig copy = *this;
  copy.isEnabled = enabled;
  // An empty optional keeps the current folder, so this method cannot clear it.
  if (folder) copy.watchedDirectoryPath = std::move(folder);
  return copy;
}

QByteArray SlicerWatcherConfig::toJson() const {
  nlohmann::ordered_json json;
  json[kEnabledKey] = isEnabled;
  json[kFolderKey] = watchedDirectoryPath ? nlohmann::ordered_json(watchedDirectoryPath->toStdString())
                                          : nlohmann::ordered_json(nullptr);
  json[kDebounceKey] = debounceMs;
  return QByteArray::fromStdString(json.dump());
}

SlicerWatcherConfig SlicerWatcherConfig::fromJson(const QByteArray& bytes) {
  // Parsing without exceptions makes invalid JSON show up as a discarded value, checked next.
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    throw FormatError(QStringLiteral("Geçersiz izleme ayarı."));
  }
  SlicerWatcherConfig config;
  try {
    if (json.contains(kEnabledKey)) config.isEnabled = json.at(kEnabledKey).get<bool>();
    if (json.contains(kFolderKey) && !json.at(kFolderKey).is_null()) {
      config.watchedDirectoryPath = QString::fromStdString(json.at(kFolderKey).get<std::string>());
    }
    if (json.contains(kDebounceKey)) {
      config.debounceMs = truncatedMilliseconds(json.at(kDebounceKey).get<double>());
    }
  } catch (const nlohmann::json::exception&) {
    throw FormatError(QStringLiteral("Geçersiz izleme ayarı."));
  }
  return config;
}

}  // namespace plivan
