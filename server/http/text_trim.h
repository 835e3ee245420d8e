#pragma once

#include <string>

namespace plivan::server {

// The text without the spaces, tabs and line ends around it; empty when nothing else is there.
inline std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace plivan::server
