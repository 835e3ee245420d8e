#pragma once

#include "core/file_import/message_channel.h"

namespace plivan {

// The desktop half of the shared-file intake: the file named on the command line is the file that
// started the program, and files handed over by later starts arrive as "onFileReceived".
class DesktopFileChannel final : public MessageChannel {
 public:
  DesktopFileChannel(QString name, QString initialFile);

  QString name() const override { return name_; }
  QCoro::Task<std::optional<QVariant>> invokeMethod(QString method, QVariant argument) override;
  void setMethodCallHandler(Handler handler) override { handler_ = std::move(handler); }

  // A file handed over by another start; an empty path is ignored.
  void deliver(const QString& path);

 private:
  QString name_;
  QString initialFile_;
  Handler handler_;
};

}  // namespace plivan
