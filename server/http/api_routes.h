#pragma once

#include "server/http/api_request.h"

#include <optional>

namespace plivan::server {

// A group of endpoints. The HTTP front asks each group in turn; the first that answers wins.
class ApiRoutes {
 public:
  virtual ~ApiRoutes() = default;
  // An answer when the method and path belong to this group, absent otherwise.
  virtual std::optional<ApiResponse> handle(const ApiRequest& request) = 0;
};

}  // namespace plivan::server
