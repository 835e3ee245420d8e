#pragma once

namespace plivan {

class SqliteDatabase;

// Begins a transaction, or a savepoint when one is already open; rolls back on destruction
// unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void commit();

 private:
  SqliteDatabase& database_;
  bool nested_;
  bool done_ = false;
};

}  // namespace plivan
