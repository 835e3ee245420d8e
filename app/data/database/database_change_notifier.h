#pragma once

#include <QObject>
#include <QStringList>

#include <set>

struct sqlite3;

namespace plivan {

// Tells the screens which tables a committed write changed, whoever wrote: a service, a restore,
// a sync run. SQLite reports each changed row; the tables of a transaction are handed on only once
// it commits (a rollback forgets them), gathered into one signal per turn of the event loop.
class DatabaseChangeNotifier : public QObject {
  Q_OBJECT

 public:
  explicit DatabaseChangeNotifier(sqlite3* handle);
  ~DatabaseChangeNotifier() override;
  DatabaseChangeNotifier(const DatabaseChangeNotifier&) = delete;
  DatabaseChangeNotifier& operator=(const DatabaseChangeNotifier&) = delete;

 signals:
  // The changed tables, sorted, each once.
  void tablesChanged(const QStringList& tables);

 private:
  static void onRowChanged(void* self, int operation, const char* database, const char* table,
                           long long rowId);
  static int onCommit(void* self);
  static void onRollback(void* self);
  static int authorize(void* self, int action, const char* table, const char* unused, const char* database,
                       const char* trigger);
  void deliver();

  sqlite3* handle_;
  std::set<QString> uncommitted_;
  std::set<QString> committed_;
  bool deliveryQueued_ = false;
};

}  // namespace plivan
