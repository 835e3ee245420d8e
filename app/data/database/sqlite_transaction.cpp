#include "data/database/sqlite_transaction.h"

#include "data/database/sqlite_database.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace plivan {

Q_LOGGING_CATEGORY(lcTransaction, "plivan.data.transaction")

SqliteTransaction::SqliteTransaction(SqliteDatabase& database)
    : database_(database), nested_(database.inTransaction()) {
  // IMMEDIATE takes the write lock up front, waiting (busy timeout) for another connection's writer:
  // a transaction that read first would instead fail at its first write, since SQLite does not wait
  // for a reader that wants to become a writer.
  database_.execute(nested_ ? QStringLiteral("SAVEPOINT plivan_nested") : QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteTransaction::~SqliteTransaction() {
  if (done_) return;
  try {
    if (nested_) {
      database_.execute(QStringLiteral("ROLLBACK TO plivan_nested"));
      database_.execute(QStringLiteral("RELEASE plivan_nested"));
    } else if (database_.inTransaction()) {  // SQLite may have rolled back already
      database_.execute(QStringLiteral("ROLLBACK"));
    }
  } catch (const std::exception& e) {
    qCWarning(lcTransaction) << "Rollback failed:" << e.what();
  }
}

void SqliteTransaction::commit() {
  database_.execute(nested_ ? QStringLiteral("RELEASE plivan_nested") : QStringLiteral("COMMIT"));
  done_ = true;
}

}  // namespace plivan
