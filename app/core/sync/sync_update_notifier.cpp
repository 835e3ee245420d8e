/*
 * Wraps the updated signal. Listeners connect to it with a context object, and notify emits it to
 * every listener still connected.
 */
#include "core/sync/sync_update_notifier.h"

#include "base/program_instance.h"

namespace plivan {

SyncUpdateNotifier& SyncUpdateNotifier::instance() {
  return ProgramInstance<SyncUpdateNotifier>::get();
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
