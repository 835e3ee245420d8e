#pragma once

#include "server/http/api_routes.h"
#include "server/sync/sync_vaults.h"

namespace plivan::server {

// The sync service: POST/DELETE /v1/kasa, PUT /v1/kayitlar, GET /v1/degisiklikler.
class SyncRoutes final : public ApiRoutes {
 public:
  explicit SyncRoutes(SyncVaults& vaults) : vaults_(vaults) {}

  std::optional<ApiResponse> handle(const ApiRequest& request) override;
  std::optional<std::size_t> bodyLimit(const std::string& method, const std::string& path) const override;

  // The digest the devices send for their token: SHA-256 of its UTF-8 bytes in lower-case hex.
  static std::string tokenDigest(const std::string& token);

 private:
  ApiResponse openVault(const ApiRequest& request);
  ApiResponse deleteVault(const ApiRequest& request);
  ApiResponse push(const ApiRequest& request);
  ApiResponse changes(const ApiRequest& request);

  SyncVaults& vaults_;
};

}  // namespace plivan::server
