#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace plivan {

// The part of the secure key store the update settings use; one place to wire the store.
class UpdateKeyStore {
 public:
  virtual ~UpdateKeyStore() = default;
  virtual QCoro::Task<std::optional<QString>> readKey(QString name) = 0;
  virtual QCoro::Task<void> writeKey(QString name, QString value) = 0;
};

// The program's secure key store.
std::unique_ptr<UpdateKeyStore> makeSecureUpdateKeyStore();

}  // namespace plivan
