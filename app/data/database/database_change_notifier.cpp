#include "data/database/database_change_notifier.h"

#include <sqlite3.h>

namespace plivan {

DatabaseChangeNotifier::DatabaseChangeNotifier(sqlite3* handle) : handle_(handle) {
  sqlite3_update_hook(handle_, &DatabaseChangeNotifier::onRowChanged, this);
  sqlite3_commit_hook(handle_, &DatabaseChangeNotifier::onCommit, this);
  sqlite3_rollback_hook(handle_, &DatabaseChangeNotifier::onRollback, this);
  sqlite3_set_authorizer(handle_, &DatabaseChangeNotifier::authorize, this);
}

DatabaseChangeNotifier::~DatabaseChangeNotifier() {
  sqlite3_update_hook(handle_, nullptr, nullptr);
  sqlite3_commit_hook(handle_, nullptr, nullptr);
  sqlite3_rollback_hook(handle_, nullptr, nullptr);
  sqlite3_set_authorizer(handle_, nullptr, nullptr);
}

void DatabaseChangeNotifier::onRowChanged(void* self, int /*operation*/, const char* /*database*/,
                                          const char* table, long long /*rowId*/) {
  static_cast<DatabaseChangeNotifier*>(self)->uncommitted_.insert(QString::fromUtf8(table));
}

// Runs for every commit, the implicit one of a statement outside a transaction too. Returning 0
// lets the commit go ahead.
int DatabaseChangeNotifier::onCommit(void* self) {
  auto* notifier = static_cast<DatabaseChangeNotifier*>(self);
  notifier->committed_.merge(notifier->uncommitted_);
  notifier->uncommitted_.clear();
  if (!notifier->committed_.empty() && !notifier->deliveryQueued_) {
    notifier->deliveryQueued_ = true;
    QMetaObject::invokeMethod(notifier, &DatabaseChangeNotifier::deliver, Qt::QueuedConnection);
  }
  return 0;
}

void DatabaseChangeNotifier::onRollback(void* self) {
  static_cast<DatabaseChangeNotifier*>(self)->uncommitted_.clear();
}

// A DELETE without WHERE empties a table in one step without reporting its rows, so a table is
// noted as written when a DELETE on it is compiled (statements here are compiled where they run).
// Nothing is refused: "ignore" would make SQLite skip a DROP TABLE.
int DatabaseChangeNotifier::authorize(void* self, int action, const char* table, const char* /*unused*/,
                                      const char* /*database*/, const char* /*trigger*/) {
  if (action == SQLITE_DELETE && table != nullptr && sqlite3_strnicmp(table, "sqlite_", 7) != 0) {
    static_cast<DatabaseChangeNotifier*>(self)->uncommitted_.insert(QString::fromUtf8(table));
  }
  return SQLITE_OK;
}

void DatabaseChangeNotifier::deliver() {
  deliveryQueued_ = false;
  if (committed_.empty()) return;
  QStringList tables;
  tables.reserve(static_cast<qsizetype>(committed_.size()));
  for (const QString& table : committed_) tables.append(table);
  committed_.clear();
  emit tablesChanged(tables);
}

}  // namespace plivan
