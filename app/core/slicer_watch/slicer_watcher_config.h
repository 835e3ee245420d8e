#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivan {

// What the user chose for the folder watch; stored as "plivan_slicer_watch.json".
struct SlicerWatcherConfig {
  static constexpr qint64 kDefaultDebounceMs = 1000;

  bool isEnabled = false;
  std::optional<QString> watchedDirectoryPath;
  qint64 debounceMs = kDefaultDebounceMs;

  // A new enabled flag and, when given, a new folder; the debounce delay stays.
  SlicerWatcherConfig copyWith(bool enabled, std::optional<QString> folder = std::nullopt) const;

  // The JSON object with the keys is_enabled, watched_directory_path, debounce_ms in that order.
  QByteArray toJson() const;
  // Missing keys take their defaults; fails with FormatError on anything that is not such an
  // object (invalid JSON, a key of the wrong kind).
  static SlicerWatcherConfig fromJson(const QByteArray& bytes);

  bool operator==(const SlicerWatcherConfig&) const = default;
};

}  // namespace plivan
