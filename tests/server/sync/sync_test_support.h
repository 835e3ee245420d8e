/*
 * Helpers shared by the sync tests. TempFolder gives each fixture a folder on disk, and Device
 * builds the HTTP requests one device sends for its vault. record builds a record with the
 * program's field names, and SyncServer wires a SqliteStore, a ManualServerClock, SyncVaults and
 * SyncRoutes over one file. Requests go in through SyncServer::call, and answers are read back
 * with bodyOf.
 */
#pragma once

#include "server/http/api_request.h"
#include "server/storage/server_clock.h"
#include "server/storage/sqlite_store.h"
#include "server/sync/sync_routes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace plivan::server::test {

// A temporary folder removed with the fixture.
class TempFolder {
 public:
  TempFolder() {
    // The folder name ends in a number drawn from std::random_device.
    path_ =
        std::filesystem::temp_directory_path() / ("plivan-sync-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One device's view of a vault: its ID and token as the program derives them.
struct Device {
  std::string vaultId;
  std::string token;
  // open sends this digest, while bound requests carry the token itself.
  std::string digest() const { return SyncRoutes::tokenDigest(token); }

  ApiRequest open() const {
    ApiRequest request{"POST", "/v1/kasa", {}, {{"content-type", "application/json"}}, {}, "127.0.0.1"};
    request.body = nlohmann::json{{"kasa_id", vaultId}, {"belirtec_ozeti", digest()}}.dump();
    return request;
  }
  // Adds the authorization and x-kasa-id headers that every vault route checks.
  ApiRequest bound(const std::string& method, const std::string& path) const {
    return ApiRequest{method, path,       {}, {{"authorization", "Bearer " + token}, {"x-kasa-id", vaultId}},
                      {},     "127.0.0.1"};
  }
  ApiRequest push(const nlohmann::json& records) const {
    ApiRequest request = bound("PUT", "/v1/kayitlar");
    request.body = nlohmann::json{{"kayitlar", records}}.dump();
    return request;
  }
  // sonra is the cursor to read after. limit defaults to 100, which the routes test shows is the
  // largest page.
  ApiRequest pull(std::int64_t after, std::int64_t limit = 100) const {
    ApiRequest request = bound("GET", "/v1/degisiklikler");
    request.query = {{"sonra", std::to_string(after)}, {"limit", std::to_string(limit)}};
    return request;
  }
};

inline nlohmann::json record(const std::string& id, std::int64_t changedAt,
                             const std::string& device = "device_1",
                             const std::string& data = "bm9uY2V0YWdjaXBoZXJ0ZXh0",
                             const std::string& type = "yazici", int deleted = 0) {
  // The keys are those readPushRequest reads. With the defaults this gives a yazici record from
  // device_1 that is not deleted.
  return nlohmann::json{{"id", id},           {"tur", type},        {"guncelleme_zamani", changedAt},
                        {"cihaz_id", device}, {"silindi", deleted}, {"sifreli_veri", data}};
}

// The sync service over a real SQLite file.
struct SyncServer {
  // Members are built in declaration order (store, clock, vaults, routes), so each one exists
  // before the next takes it.
  explicit SyncServer(const std::filesystem::path& file, SyncLimits limits = {})
      : store(file), vaults(store, clock, limits), routes(vaults) {}

  ApiResponse call(const ApiRequest& request) {
    auto answer = routes.handle(request);
    // A request that no route takes becomes 404 yok, separate from the routes' own answers.
    if (!answer) return ApiResponse::error(404, "yok", "");
    return *answer;
  }

  SqliteStore store;
  ManualServerClock clock;
  SyncVaults vaults;
  SyncRoutes routes;
};

inline nlohmann::json bodyOf(const ApiResponse& response) {
  // Parses without throwing: a body that is not JSON gives a discarded value, which compares
  // unequal to anything a test expects.
  return nlohmann::json::parse(response.body, nullptr, false);
}

}  // namespace plivan::server::test
