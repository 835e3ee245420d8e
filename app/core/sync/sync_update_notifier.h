#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace plivan {

// Tells the data screens that records may have changed behind their back (a sync applied remote
// rows, or the account changed), so they reload.
class SyncUpdateNotifier : public QObject {
  Q_OBJECT

 public:
  // The program's notifier, once start-up has built it.
  static SyncUpdateNotifier& instance();
  explicit SyncUpdateNotifier(QObject* parent = nullptr) : QObject(parent) {}

  // The listener runs on every notification until removed or until `context` is destroyed.
  QMetaObject::Connection addListener(QObject* context, std::function<void()> listener);
  void removeListener(const QMetaObject::Connection& connection);
  void notify();

 signals:
  void updated();
};

}  // namespace plivan
