#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace plivan {

// Text key-value store over the platform's secure store. Instances are cheap: all of them share
// the platform store and one process-wide in-memory map that stands in whenever the platform
// store fails (and always when PLIVAN_ISOLATED_TEST=1), so callers never see a store error.
class SecureKeyStorage {
 public:
  QCoro::Task<std::optional<QString>> readKey(QString name);
  QCoro::Task<void> writeKey(QString name, QString value);
  QCoro::Task<void> deleteKey(QString name);

  // Service name under which entries are filed in the platform store.
  static QString serviceName();
  // Whether the platform store answers, so a value written now outlives the process. Never under
  // PLIVAN_ISOLATED_TEST=1; false too on a system without a Secret Service.
  static QCoro::Task<bool> isPersistent();
};

}  // namespace plivan
