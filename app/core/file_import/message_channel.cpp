/*
 * Supplies the channel for a platform with no native half: every call completes at once with
 * nothing, and a handler given to it is stored but never invoked.
 */
#include "core/file_import/message_channel.h"

#include <utility>

namespace plivan {

namespace {

class UnansweredChannel final : public MessageChannel {
 public:
  explicit UnansweredChannel(QString name) : name_(std::move(name)) {}
  QString name() const override { return name_; }
  // Completes without suspending, so callers take the same path as a failed native call.
  QCoro::Task<std::optional<QVariant>> invokeMethod(QString, QVariant) override { co_return std::nullopt; }
  void setMethodCallHandler(Handler handler) override { handler_ = std::move(handler); }

 private:
  QString name_;
  Handler handler_;  // kept, but no native half ever calls it
};

}  // namespace

std::unique_ptr<MessageChannel> MessageChannel::unanswered(const QString& name) {
  return std::make_unique<UnansweredChannel>(name);
}

}  // namespace plivan
