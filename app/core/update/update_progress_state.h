#pragma once

#include <QString>

namespace plivan {

enum class UpdateState { idle, downloading, verifying, readyToInstall, permissionRequired, error };

// One immutable snapshot of an update in progress.
struct UpdateProgressState {
  UpdateState state = UpdateState::idle;
  double progress = 0.0;
  qint64 receivedBytes = 0;
  qint64 totalBytes = 0;  // 0 when unknown
  QString message;

  bool operator==(const UpdateProgressState&) const = default;
};

}  // namespace plivan
