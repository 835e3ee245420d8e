#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace plivan {

// A named method channel to the native half of the host platform. Arguments and results are
// QVariant in the standard method-call encoding (maps are QVariantMap).
class MessageChannel {
 public:
  using Handler = std::function<void(const QString& method, const QVariant& argument)>;

  virtual ~MessageChannel() = default;
  virtual QString name() const = 0;
  // The native side's answer; nothing when it failed or nobody answers on this platform.
  virtual QCoro::Task<std::optional<QVariant>> invokeMethod(QString method, QVariant argument) = 0;
  // Calls from the native side arrive here.
  virtual void setMethodCallHandler(Handler handler) = 0;

  // The channel of a platform without a native half: calls are never answered and nothing arrives.
  static std::unique_ptr<MessageChannel> unanswered(const QString& name);
};

}  // namespace plivan
