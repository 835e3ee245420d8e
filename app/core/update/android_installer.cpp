/*
 * Supplies an installer channel that has no platform handler behind it. AndroidInstaller forwards
 * its settings request through whichever channel it holds.
 */
#include "core/update/android_installer.h"

#include "base/errors.h"

#include <exception>

namespace plivan {

namespace {

class DesktopInstallerChannel : public InstallerChannel {
 public:
  // Throws UnsupportedError naming the channel and the method. The co_return after it makes this a
  // coroutine, so the error surfaces when the task is awaited.
  QCoro::Task<QVariant> invokeMethod(QString method) override {
    throw UnsupportedError(QStringLiteral("Bu platformda \"%1\" kanalı için işleyici yok (%2).")
                               .arg(QLatin1String(kName), method));
    co_return QVariant();
  }
};

}  // namespace

std::unique_ptr<InstallerChannel> makePlatformInstallerChannel() {
  return std::make_unique<DesktopInstallerChannel>();
}

AndroidInstaller::AndroidInstaller() : AndroidInstaller(makePlatformInstallerChannel()) {}

AndroidInstaller::AndroidInstaller(std::unique_ptr<InstallerChannel> channel)
    : channel_(std::move(channel)) {}

QCoro::Task<bool> AndroidInstaller::openInstallPermissionSettings() {
  try {
    const QVariant answer = co_await channel_->invokeMethod(QStringLiteral("openInstallPermissionSettings"));
    // Only a valid answer that converts to true counts. An empty answer, or any std::exception
    // from the channel, gives false.
    co_return answer.isValid() && answer.toBool();
  } catch (const std::exception&) {
    co_return false;
  }
}

}  // namespace plivan
