#pragma once

#include "core/update/android_installer.h"
#include "core/update/update_info.h"
#include "core/update/update_progress_state.h"
#include "core/update/windows_installer.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace plivan {

// Drives one accepted update: download, verification and hand-over to the installer.
class UpdateManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(plivan::UpdateProgressState progressState READ progressState NOTIFY progressStateChanged)

 public:
  // The program's manager, once start-up has built it.
  static UpdateManager& instance();
  explicit UpdateManager(QObject* parent = nullptr);

  UpdateProgressState progressState() const { return progressState_; }

  // Ignored while a download or verification runs; failures end in the error state.
  QCoro::Task<void> startUpdate(UpdateInfo info);
  void reset();
  QCoro::Task<bool> requestAndroidPermission();

 signals:
  void progressStateChanged();

 private:
  void setProgressState(UpdateProgressState state);
  WindowsInstaller& windowsInstaller();
  AndroidInstaller& androidInstaller();

  UpdateProgressState progressState_;
  std::unique_ptr<WindowsInstaller> windowsInstaller_;
  std::unique_ptr<AndroidInstaller> androidInstaller_;
};

}  // namespace plivan
