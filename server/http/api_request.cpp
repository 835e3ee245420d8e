/*
 * Gives ApiRequest its lookups over the maps that the HTTP front fills in, and builds ApiResponse
 * bodies as compact JSON. header() needs the lower-case name because the front lowers header names
 * when it copies them. error() always goes through json(), so error answers get the same encoding
 * as every other answer.
 */
#include "server/http/api_request.h"

#include "server/http/text_trim.h"

#include <cctype>

namespace plivan::server {

std::optional<std::string> ApiRequest::header(const std::string& lowerCaseName) const {
  const auto found = headers.find(lowerCaseName);
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> ApiRequest::queryValue(const std::string& name) const {
  const auto found = query.find(name);
  if (found == query.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> ApiRequest::bearerToken() const {
  const auto authorization = header("authorization");
  if (!authorization) return std::nullopt;
  static const std::string prefix = "Bearer ";
  // The scheme is compared without regard to case, so "bearer abc" and "BEARER abc" both give
  // "abc". The space after the scheme is part of the prefix and must be there.
  if (authorization->size() < prefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>((*authorization)[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return std::nullopt;
    }
  }
  // The whitespace after the prefix is dropped, so "Bearer    " gives no token at all rather than
  // an empty one.
  std::string token = trimmed(authorization->substr(prefix.size()));
  if (token.empty()) return std::nullopt;
  return token;
}

std::optional<nlohmann::json> ApiRequest::jsonObjectBody() const {
  // Parsing without exceptions turns malformed text into a discarded value instead of a throw.
  // Arrays, strings and numbers are refused as well.
  auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

ApiResponse ApiResponse::json(int status, const nlohmann::json& object) {
  ApiResponse response;
  response.status = status;
  // Invalid UTF-8 in a stored text must not take the request down.
  response.body = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

ApiResponse ApiResponse::error(int status, const std::string& code, const std::string& message) {
  return json(status, nlohmann::json{{"hata", code}, {"mesaj", message}});
}

}  // namespace plivan::server
