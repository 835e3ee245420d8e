#include "core/sync/sync_update_notifier.h"

namespace plivan {

SyncUpdateNotifier& SyncUpdateNotifier::instance() {
  static SyncUpdateNotifier notifier;
  return notifier;
}

QMetaObject::Connection SyncUpdateNotifier::addListener(QObject* context, std::function<void()> listener) {
  return connect(this, &SyncUpdateNotifier::updated, context, std::move(listener));
}

void SyncUpdateNotifier::removeListener(const QMetaObject::Connection& connection) {
  disconnect(connection);
}

void SyncUpdateNotifier::notify() {
  emit updated();
}

}  // namespace plivan
