/*
 * Backs UpdateKeyStore with the program's SecureKeyStorage. Each read or write is passed straight
 * to the one storage object owned by the returned store.
 */
#include "core/update/update_key_store.h"

#include "core/platform/secure_key_storage.h"

namespace plivan {

namespace {

class SecureUpdateKeyStore : public UpdateKeyStore {
 public:
  QCoro::Task<std::optional<QString>> readKey(QString name) override {
    return storage_.readKey(std::move(name));
  }
  QCoro::Task<void> writeKey(QString name, QString value) override {
    return storage_.writeKey(std::move(name), std::move(value));
  }

 private:
  SecureKeyStorage storage_;
};

}  // namespace

std::unique_ptr<UpdateKeyStore> makeSecureUpdateKeyStore() {
  return std::make_unique<SecureUpdateKeyStore>();
}

}  // namespace plivan
