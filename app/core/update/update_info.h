#pragma once

#include "core/update/artifact_info.h"
#include "core/update/surum_manifest.h"

namespace plivan {

// What the program does with a newer release: install it itself, or only announce it (the
// artifact, if any, then names where the user can fetch it; nothing is downloaded).
enum class UpdateDelivery { install, announce };

// A newer release and the package chosen for this platform.
struct UpdateInfo {
  SurumManifest manifest;
  ArtifactInfo artifact;
  UpdateDelivery delivery = UpdateDelivery::install;

  bool operator==(const UpdateInfo&) const = default;
};

enum class UpdateCheckStatus { idle, checking, upToDate, updateAvailable, error };

}  // namespace plivan
