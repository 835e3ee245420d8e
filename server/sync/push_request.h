#pragma once

#include "server/sync/sync_limits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plivan::server {

// One pushed record as the service keeps it. Only the envelope is read: the row itself stays the
// ciphertext the device made, which the service cannot open.
struct SyncRecord {
  std::string id;
  std::string type;  // "tur"
  std::int64_t changedAt = 0;
  std::string deviceId;
  std::int64_t deleted = 0;
  std::string ciphertext;  // "sifreli_veri"
  bool operator==(const SyncRecord&) const = default;
};

// Why a push body was refused: 400 for a malformed body, 413 for one over a cap.
struct PushRequestError {
  int status = 400;
  std::string code;
  std::string message;
};

using PushRequest = std::variant<std::vector<SyncRecord>, PushRequestError>;

// Reads {"kayitlar": [record, ...]} the way the program reads the same records back: numbers are
// truncated to integers, a missing or null "cihaz_id" is "" and a missing or null "silindi" is 0.
PushRequest readPushRequest(std::string_view body, const SyncLimits& limits);

}  // namespace plivan::server
