#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan {

// Outcome of one sync run; a run reports its failure here instead of throwing.
struct SyncResult {
  bool success = false;
  bool offline = false;
  int pushedCount = 0;
  int pulledCount = 0;
  std::optional<QString> errorMessage;

  static SyncResult done(int pushed, int pulled) { return {true, false, pushed, pulled, std::nullopt}; }
  static SyncResult error(const QString& message) { return {false, false, 0, 0, message}; }
  static SyncResult offlineResult();

  // Keys success, offline, pushedCount, pulledCount, errorMessage (null when absent).
  nlohmann::ordered_json toJson() const;
  bool operator==(const SyncResult& other) const = default;
};

}  // namespace plivan
