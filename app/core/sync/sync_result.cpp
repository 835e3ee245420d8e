#include "core/sync/sync_result.h"

namespace plivan {

// The only result with offline set, and it carries zero counts.
SyncResult SyncResult::offlineResult() {
  return {false, true, 0, 0, QStringLiteral("İnternet bağlantısı kurulamadı (çevrimdışı mod).")};
}

nlohmann::ordered_json SyncResult::toJson() const {
  nlohmann::ordered_json json;
  json["success"] = success;
  json["offline"] = offline;
  json["pushedCount"] = pushedCount;
  json["pulledCount"] = pulledCount;
  // An absent message becomes JSON null rather than a missing key.
  json["errorMessage"] = errorMessage ? nlohmann::ordered_json(errorMessage->toStdString()) : nullptr;
  return json;
}

}  // namespace plivan
