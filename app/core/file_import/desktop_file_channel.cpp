/*
 * Serves the start-up file on request and forwards later files to the registered handler, both as
 * a map with a "path" key.
 */
#include "core/file_import/desktop_file_channel.h"

#include <QVariantMap>

#include <utility>

namespace plivan {

DesktopFileChannel::DesktopFileChannel(QString name, QString initialFile)
    : name_(std::move(name)), initialFile_(std::move(initialFile)) {}

QCoro::Task<std::optional<QVariant>> DesktopFileChannel::invokeMethod(QString method, QVariant /*argument*/) {
  // Any other method, or no start-up file, answers nullopt.
  if (method != QLatin1String("getInitialSharedFile") || initialFile_.isEmpty()) co_return std::nullopt;
  co_return QVariant(QVariantMap{{QStringLiteral("path"), initialFile_}});
}

void DesktopFileChannel::deliver(const QString& path) {
  // With no handler set the file is dropped, not queued.
  if (path.isEmpty() || !handler_) return;
  handler_(QStringLiteral("onFileReceived"), QVariantMap{{QStringLiteral("path"), path}});
}

}  // namespace plivan
