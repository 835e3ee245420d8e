#include "server/storage/sqlite_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace plivan::server {

namespace {

[[noreturn]] void fail(sqlite3* db, int code, const std::string& what) {
  const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  if ((code & 0xff) == SQLITE_CONSTRAINT) throw SqlConstraintError(message);
  throw SqlError(message);
}

void bind(sqlite3* db, sqlite3_stmt* statement, const SqlParams& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    // Written with snprintf: g++ 12 at -O3 warns falsely (-Wrestrict) about "$" + std::to_string(...).
    char name[24];
    std::snprintf(name, sizeof name, "$%zu", i + 1);
    const int index = sqlite3_bind_parameter_index(statement, name);
    if (index == 0) continue;  // a parameter the statement does not use
    const SqlValue& value = params[i];
    int code = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
      code = sqlite3_bind_null(statement, index);
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
      code = sqlite3_bind_int64(statement, index, *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      code = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      const std::string& bytes = std::get<SqlBlob>(value).bytes;
      code = sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    if (code != SQLITE_OK) fail(db, code, std::string("bind ") + name);
  }
}

SqlValue columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return SqlBlob{
          std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))};
    }
    default: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
  }
}

}  // namespace

class SqliteStore::Session final : public SqlSession {
 public:
  explicit Session(sqlite3* db) : db_(db) {}
  ~Session() override {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  SqlRows query(std::string_view sql, const SqlParams& params) override {
    sqlite3_stmt* statement = prepared(sql, params);
    SqlRows rows;
    for (;;) {
      const int code = sqlite3_step(statement);
      if (code == SQLITE_DONE) break;
      if (code != SQLITE_ROW) fail(db_, code, "query");
      std::vector<SqlValue> values;
      const int columns = sqlite3_column_count(statement);
      values.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) values.push_back(columnValue(statement, c));
      rows.emplace_back(std::move(values));
    }
    sqlite3_reset(statement);
    return rows;
  }

  std::int64_t execute(std::string_view sql, const SqlParams& params) override {
    sqlite3_stmt* statement = prepared(sql, params);
    int code = sqlite3_step(statement);
    while (code == SQLITE_ROW) code = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (code != SQLITE_DONE) fail(db_, code, "execute");
    return sqlite3_changes64(db_);
  }

  void executeScript(std::string_view sql) override {
    refuseAfterRollback();
    const std::string text(sql);
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(db_, code, "script");
  }

 public:
  // Set by SqliteStore::transaction between its BEGIN and its COMMIT or ROLLBACK.
  bool inTransaction = false;

 private:
  // SQLite rolls the whole transaction back itself on some failures (the disk is full, out of
  // memory); it then runs each further statement on its own and commits it at once. Work that
  // caught the failure and went on would leave half of itself behind, so its next statement fails
  // as it would on PostgreSQL.
  void refuseAfterRollback() const {
    if (inTransaction && sqlite3_get_autocommit(db_) != 0)
      throw SqlError("the transaction was rolled back after an earlier failure");
  }

  // Statements are prepared once and kept: the same few statements run for every request.
  sqlite3_stmt* prepared(std::string_view sql, const SqlParams& params) {
    refuseAfterRollback();
    std::string key(sql);
    auto found = statements_.find(key);
    if (found == statements_.end()) {
      sqlite3_stmt* statement = nullptr;
      const int code = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
      if (code != SQLITE_OK) fail(db_, code, "prepare");
      found = statements_.emplace(std::move(key), statement).first;
    }
    sqlite3_stmt* statement = found->second;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    bind(db_, statement, params);
    return statement;
  }

  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

SqliteStore::SqliteStore(const std::filesystem::path& file) {
  const int code = sqlite3_open_v2(
      file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (code != SQLITE_OK) {
    const std::string message = "cannot open " + file.string() + ": " + sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError(message);
  }
  sqlite3_extended_result_codes(db_, 1);
  // A commit is durable against a crash of the process; NORMAL in WAL mode only risks the last
  // commits on a power loss, which the clients' next run sends again.
  const char* setup =
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
      "PRAGMA busy_timeout = 5000;";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string message = std::string("cannot set up ") + file.string() + ": " + sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError(message);
  }
  session_ = std::make_unique<Session>(db_);
}

SqliteStore::~SqliteStore() {
  session_.reset();
  sqlite3_close(db_);
}

void SqliteStore::transaction(const std::function<void(SqlSession&)>& work) {
  std::lock_guard lock(mutex_);
  session_->executeScript("BEGIN IMMEDIATE");
  session_->inTransaction = true;
  try {
    work(*session_);
    session_->executeScript("COMMIT");
    session_->inTransaction = false;
  } catch (...) {
    session_->inTransaction = false;
    // A failed COMMIT (disk full) may already have rolled back; ROLLBACK then reports an error that
    // must not hide the first one.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace plivan::server
