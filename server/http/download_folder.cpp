/*
 * Maps a /indir/ request path to a file directly inside the download folder. It checks the name
 * character by character and picks the content type from the name's ending.
 */
#include "server/http/download_folder.h"

#include <algorithm>

namespace plivan::server {

namespace {

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool DownloadFolder::isSafeName(const std::string& name) {
  // An empty name is refused, as is one over 200 characters or one starting with '.', '_', '-' or
  // '+'. So ".hidden" and "-x" fail.
  if (name.empty() || name.size() > 200 || !isLetterOrDigit(name.front())) return false;
  // Any "..", even inside a name such as "a..b", is refused. A '/' never passes the character
  // check below.
  if (name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return isLetterOrDigit(c) || c == '.' || c == '_' || c == '-' || c == '+';
  });
}

std::string DownloadFolder::contentType(const std::string& name) {
  if (endsWith(name, ".json")) return "application/json; charset=utf-8";
  if (endsWith(name, ".txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

std::optional<std::filesystem::path> DownloadFolder::fileFor(const std::string& requestPath) const {
  const std::string prefix = kPathPrefix;
  // A path shorter than the prefix fails this comparison and gives no file.
  if (requestPath.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string name = requestPath.substr(prefix.size());
  if (!isSafeName(name)) return std::nullopt;
  std::filesystem::path file = folder_ / name;
  std::error_code error;
  // The error_code form keeps an unreadable path from throwing. Directories and absent files both
  // give no result.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

}  // namespace plivan::server
