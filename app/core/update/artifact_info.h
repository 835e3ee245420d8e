#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace plivan {

// One downloadable release package named in the signed manifest.
struct ArtifactInfo {
  QString url;
  QString sha256;  // lower-case, trimmed

  // Reads one artifact object; a key of the wrong kind throws FormatError.
  static ArtifactInfo fromJson(const nlohmann::ordered_json& json);

  bool operator==(const ArtifactInfo&) const = default;
};

}  // namespace plivan
