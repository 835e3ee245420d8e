/*
 * Turns native-channel calls into onFileReceived signals, and fetches once the file that started
 * the program, which goes to a callback rather than the signal. Paths come from pathIn, which
 * yields an empty path unless it is given a map whose "path" entry is a string, and empty paths
 * are dropped.
 */
#include "core/file_import/shared_file_service.h"

#include <QVariantMap>

#include <utility>

namespace plivan {

namespace {

QString pathIn(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return {};
  const QVariant path = value.toMap().value(QStringLiteral("path"));
  return path.typeId() == QMetaType::QString ? path.toString() : QString();
}

}  // namespace

SharedFileService::SharedFileService(std::unique_ptr<MessageChannel> channel, QObject* parent)
    : QObject(parent), channel_(std::move(channel)) {}

QCoro::Task<> SharedFileService::initialize(std::function<void(const QString&)> onInitialFile) {
  // Later calls return at once, so the handler is not replaced and the initial file is not asked
  // for again.
  if (initialized_) co_return;
  initialized_ = true;
  channel_->setMethodCallHandler([this](const QString& method, const QVariant& argument) {
    if (method != QLatin1String("onFileReceived")) return;
    const QString path = pathIn(argument);
    if (!path.isEmpty()) emit onFileReceived(path);
  });
  const std::optional<QVariant> initial =
      co_await channel_->invokeMethod(QStringLiteral("getInitialSharedFile"), {});
  if (!initial) co_return;
  const QString path = pathIn(*initial);
  if (!path.isEmpty() && onInitialFile) onInitialFile(path);
}

void SharedFileService::importFile(const QString& path) {
  if (!path.isEmpty()) emit onFileReceived(path);
}

}  // namespace plivan
