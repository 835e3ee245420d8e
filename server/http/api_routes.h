#pragma once

#include "server/http/api_request.h"

#include <cstddef>
#include <optional>
#include <string>

namespace plivan::server {

// A group of endpoints. The HTTP front asks each group in turn; the first that answers wins.
class ApiRoutes {
 public:
  virtual ~ApiRoutes() = default;
  // An answer when the method and path belong to this group, absent otherwise.
  virtual std::optional<ApiResponse> handle(const ApiRequest& request) = 0;
  // The largest request body this group takes for the method and path; absent leaves the front's
  // general cap (a group whose requests are small JSON objects need not say anything).
  virtual std::optional<std::size_t> bodyLimit(const std::string& /*method*/,
                                               const std::string& /*path*/) const {
    return std::nullopt;
  }
};

}  // namespace plivan::server
