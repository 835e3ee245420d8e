// The sync server's reader of push bodies ({"kayitlar": [...]}) on arbitrary bytes. It either
// refuses the body (400/413) or returns records within the caps; records it returns, written back
// the way the server serves them, read again to the same records. Nothing may crash or hang.
#include "server/sync/push_request.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using plivan::server::PushRequestError;
using plivan::server::readPushRequest;
using plivan::server::SyncLimits;
using plivan::server::SyncRecord;

SyncLimits fuzzLimits() {
  SyncLimits limits;
  // Small caps so that inputs of a fuzzer's size reach them.
  limits.maxRecordsPerPush = 64;
  limits.maxPushBytes = 1 << 16;
  limits.maxCiphertextBytes = 512;
  limits.maxIdBytes = 32;
  limits.maxTypeBytes = 16;
  limits.maxDeviceIdBytes = 32;
  return limits;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SyncLimits limits = fuzzLimits();
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto read = readPushRequest(body, limits);
  if (const auto* error = std::get_if<PushRequestError>(&read)) {
    check(error->status == 400 || error->status == 413);
    check(!error->code.empty() && !error->message.empty());
    return 0;
  }
  const auto& records = std::get<std::vector<SyncRecord>>(read);
  check(size <= limits.maxPushBytes && records.size() <= limits.maxRecordsPerPush);
  nlohmann::json list = nlohmann::json::array();
  for (const SyncRecord& record : records) {
    check(!record.id.empty() && record.id.size() <= limits.maxIdBytes);
    check(!record.type.empty() && record.type.size() <= limits.maxTypeBytes);
    check(record.deviceId.size() <= limits.maxDeviceIdBytes);
    check(!record.ciphertext.empty() && record.ciphertext.size() <= limits.maxCiphertextBytes);
    list.push_back({{"id", record.id},
                    {"tur", record.type},
                    {"guncelleme_zamani", record.changedAt},
                    {"cihaz_id", record.deviceId},
                    {"silindi", record.deleted},
                    {"sifreli_veri", record.ciphertext}});
  }
  SyncLimits roomy = limits;
  roomy.maxPushBytes = std::size_t{1} << 24;
  const auto again = readPushRequest(nlohmann::json{{"kayitlar", list}}.dump(), roomy);
  check(std::holds_alternative<std::vector<SyncRecord>>(again));
  check(std::get<std::vector<SyncRecord>>(again) == records);
  return 0;
}
