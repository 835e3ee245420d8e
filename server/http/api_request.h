#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plivan::server {

// One HTTP request as the services see it, free of the HTTP library's types so a service can be
// tested without a socket.
struct ApiRequest {
  std::string method;                          // "GET", "POST", "DELETE", ...
  std::string path;                            // without the query, e.g. "/v1/kayitlar"
  std::map<std::string, std::string> query;    // decoded query parameters
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;

  std::optional<std::string> header(const std::string& lowerCaseName) const;
  std::optional<std::string> queryValue(const std::string& name) const;
  // The token of an "Authorization: Bearer <token>" header, trimmed; absent when missing or blank.
  std::optional<std::string> bearerToken() const;
  // The body as a JSON object; absent when it is not valid JSON or not an object.
  std::optional<nlohmann::json> jsonObjectBody() const;
};

struct ApiResponse {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static ApiResponse json(int status, const nlohmann::json& object);
  // The error form every client reads: {"hata": code, "mesaj": message}.
  static ApiResponse error(int status, const std::string& code, const std::string& message);
};

}  // namespace plivan::server
