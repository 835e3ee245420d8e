/*
 * Runs one accepted update and publishes its progress as UpdateProgressState snapshots.
 * startUpdate refuses to overlap a running download and checks that this platform installs from
 * inside the program. It then hands the release to the Windows installer, turning its progress
 * callbacks into downloading states. Any std::exception becomes the error state, carrying its
 * message. Both installers are created lazily on first use.
 */
#include "core/update/update_manager.h"

#include "base/errors.h"
#include "base/program_instance.h"
#include "core/update/update_environment.h"

#include <QLoggingCategory>

#include <exception>

namespace plivan {

Q_LOGGING_CATEGORY(lcUpdateManager, "plivan.update.manager")

UpdateManager& UpdateManager::instance() {
  return ProgramInstance<UpdateManager>::get();
}

UpdateManager::UpdateManager(QObject* parent) : QObject(parent) {}

QCoro::Task<void> UpdateManager::startUpdate(UpdateInfo info) {
  // The downloading state set just below is what turns away a second call while the first is
  // suspended at its co_await.
  if (progressState_.state == UpdateState::downloading || progressState_.state == UpdateState::verifying) {
    co_return;
  }
  setProgressState({UpdateState::downloading, 0.0, 0, 0, {}});
  QString failure;
  try {
    // Where a release is only announced nothing is downloaded, whatever the caller passes.
    if (info.delivery != UpdateDelivery::install ||
        !installsInsideProgram(UpdateEnvironment::current().platform)) {
      throw UnsupportedError(QStringLiteral(
          "Bu sistemde güncelleme program içinden kurulmaz; yeni sürümü paket yöneticinizle kurun."));
    }
    co_await windowsInstaller().downloadAndApply(
        [this](double fraction, qint64 received, qint64 total) {
          setProgressState({UpdateState::downloading, fraction, received, total, {}});
        },
        std::move(info));
    setProgressState({UpdateState::readyToInstall, 1.0, 0, 0, {}});
    co_return;
  } catch (const std::exception& e) {
    // The successful path returns inside try, so the lines after this handler run only when an
    // exception was caught.
    failure = QString::fromUtf8(e.what());
  }
  qCWarning(lcUpdateManager) << "update failed:" << failure;
  setProgressState({UpdateState::error, 0.0, 0, 0, failure});
}

void UpdateManager::reset() {
  setProgressState({});
}

QCoro::Task<bool> UpdateManager::requestAndroidPermission() {
  co_return co_await androidInstaller().openInstallPermissionSettings();
}

void UpdateManager::setProgressState(UpdateProgressState state) {
  // Equal snapshots emit nothing, so repeated identical progress reports do not signal listeners
  // again.
  if (progressState_ == state) return;
  progressState_ = std::move(state);
  emit progressStateChanged();
}

WindowsInstaller& UpdateManager::windowsInstaller() {
  if (!windowsInstaller_) windowsInstaller_ = std::make_unique<WindowsInstaller>();
  return *windowsInstaller_;
}

AndroidInstaller& UpdateManager::androidInstaller() {
  if (!androidInstaller_) androidInstaller_ = std::make_unique<AndroidInstaller>();
  return *androidInstaller_;
}

}  // namespace plivan
