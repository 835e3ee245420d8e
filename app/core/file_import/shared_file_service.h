#pragma once

#include "core/file_import/message_channel.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace plivan {

// The process-wide stream of file paths that reach the program from outside the file dialog:
// shares from other apps over the native channel, and paths pushed by the folder watch.
// The stream has no buffer: a path pushed while nobody listens is lost.
class SharedFileService : public QObject {
  Q_OBJECT

 public:
  static inline const QString kChannelName = QStringLiteral("com.vantoro.tornela/shared_file");

  // A stream over the given channel: start-up builds the program's one over kChannelName, tests
  // their own.
  explicit SharedFileService(std::unique_ptr<MessageChannel> channel, QObject* parent = nullptr);

  // Sets up the channel once and hands the file that started the program to onInitialFile.
  QCoro::Task<> initialize(std::function<void(const QString&)> onInitialFile);
  // Pushes a path into the stream; an empty path is ignored.
  void importFile(const QString& path);

 signals:
  void onFileReceived(const QString& path);

 private:
  std::unique_ptr<MessageChannel> channel_;
  bool initialized_ = false;
};

}  // namespace plivan
