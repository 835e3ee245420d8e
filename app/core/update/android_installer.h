#pragma once

#include "core/update/installer_channel.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace plivan {

// Asks the phone build's native half to open the "install unknown apps" setting.
class AndroidInstaller {
 public:
  AndroidInstaller();
  explicit AndroidInstaller(std::unique_ptr<InstallerChannel> channel);

  // False when the handler answers nothing, fails or does not exist on this platform.
  QCoro::Task<bool> openInstallPermissionSettings();

 private:
  std::unique_ptr<InstallerChannel> channel_;
};

}  // namespace plivan
