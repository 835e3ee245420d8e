#pragma once

#include "core/update/artifact_info.h"
#include "core/update/surum_manifest.h"

namespace plivan {

// A newer release and the package chosen for this platform.
struct UpdateInfo {
  SurumManifest manifest;
  ArtifactInfo artifact;

  bool operator==(const UpdateInfo&) const = default;
};

enum class UpdateCheckStatus { idle, checking, upToDate, updateAvailable, error };

}  // namespace plivan
