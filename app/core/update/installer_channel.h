#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>

namespace plivan {

// The message channel "com.vantoro.tornela/installer" to the native half of a phone build.
// invokeMethod answers the native result (invalid when the handler answered nothing) and
// throws when no handler exists.
class InstallerChannel {
 public:
  static constexpr const char* kName = "com.vantoro.tornela/installer";
  virtual ~InstallerChannel() = default;
  virtual QCoro::Task<QVariant> invokeMethod(QString method) = 0;
};

// The channel of this platform. Desktop builds have no native half: every call throws.
std::unique_ptr<InstallerChannel> makePlatformInstallerChannel();

}  // namespace plivan
