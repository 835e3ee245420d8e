#include "server/storage/postgres_store.h"

#include <poll.h>

#include <pqxx/pqxx>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <random>
#include <thread>

namespace plivan::server {

namespace {

// A statement parameter as libpq gets it: text, or a null. Bytes go as bytea's hex form, which is
// binary-safe and needs no separate binary-format path.
struct PgParam {
  bool null = false;
  std::string text;
};

}  // namespace

}  // namespace plivan::server

namespace pqxx {
template <>
struct string_traits<plivan::server::PgParam> {
  static constexpr const char* name() noexcept { return "PgParam"; }
  static constexpr bool has_null() noexcept { return true; }
  static bool is_null(const plivan::server::PgParam& value) { return value.null; }
  static plivan::server::PgParam null() { return {true, {}}; }
  static void from_string(const char[], plivan::server::PgParam&) {
    throw pqxx::conversion_error("statement parameters are only sent");
  }
  static std::string to_string(const plivan::server::PgParam& value) { return value.text; }
};
}  // namespace pqxx

namespace plivan::server {

namespace {

// PostgreSQL's type numbers for the columns mapped to something other than text.
constexpr pqxx::oid kBool = 16;
constexpr pqxx::oid kBytea = 17;
constexpr pqxx::oid kInt8 = 20;
constexpr pqxx::oid kInt2 = 21;
constexpr pqxx::oid kInt4 = 23;
constexpr pqxx::oid kOid = 26;
constexpr pqxx::oid kNumeric = 1700;

// What a failure means for the transaction that met it.
enum class Failure {
  none,
  retry,           // cancelled for a collision or deadlock: run the work again
  connectionLost,  // the connection broke before the commit: nothing was kept, run again elsewhere
  inDoubt,         // the connection broke during the commit: it may or may not have been kept
  constraint,
  other,
};

// A failure to open a connection (server down or starting up); the transaction may try again.
class ConnectFailed : public SqlError {
 public:
  using SqlError::SqlError;
};

// The server's first line: its DETAIL lines can quote the values of a key (an e-mail address),
// which must not reach a log.
std::string firstLine(const char* message) {
  std::string text(message);
  if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

Failure classify(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const pqxx::in_doubt_error&) {
    return Failure::inDoubt;
  } catch (const pqxx::broken_connection&) {
    return Failure::connectionLost;
  } catch (const ConnectFailed&) {
    return Failure::connectionLost;
  } catch (const pqxx::serialization_failure&) {
    return Failure::retry;
  } catch (const pqxx::deadlock_detected&) {
    return Failure::retry;
  } catch (const pqxx::sql_error& sqlError) {
    const std::string& state = sqlError.sqlstate();
    if (state == "40001" || state == "40P01") return Failure::retry;
    if (state.starts_with("23")) return Failure::constraint;
    // Connection exceptions and the server shutting down or starting up.
    if (state.starts_with("08") || state.starts_with("57P")) return Failure::connectionLost;
    return Failure::other;
  } catch (...) {
    return Failure::other;
  }
}

// The store's own exception for a pqxx failure (SqlConstraintError for class 23, as SQLite's
// constraint failures); other exceptions pass as they are.
std::exception_ptr translate(std::exception_ptr error, Failure failure) {
  try {
    std::rethrow_exception(error);
  } catch (const SqlError&) {
    return error;
  } catch (const pqxx::failure& pqError) {
    const std::string message = "PostgreSQL: " + firstLine(pqError.what());
    if (failure == Failure::constraint) return std::make_exception_ptr(SqlConstraintError(message));
    return std::make_exception_ptr(SqlError(message));
  } catch (const pqxx::usage_error& pqError) {
    return std::make_exception_ptr(SqlError(std::string("PostgreSQL: ") + pqError.what()));
  } catch (const pqxx::internal_error& pqError) {
    return std::make_exception_ptr(SqlError(std::string("PostgreSQL: ") + pqError.what()));
  } catch (const pqxx::conversion_error& pqError) {
    return std::make_exception_ptr(SqlError(std::string("PostgreSQL: ") + pqError.what()));
  } catch (...) {
    return error;
  }
}

// The highest $N a statement names outside quotes and comments. SQLite ignores parameters a
// statement does not use; PostgreSQL refuses any beyond the last one used, so those are left out.
std::size_t highestParameter(std::string_view sql) {
  std::size_t highest = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = sql.find(c, i + 1);
      if (close == std::string_view::npos) break;
      i = close + 1;  // a doubled quote inside is two quoted runs side by side
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const std::size_t end = sql.find('\n', i);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
    } else if (c == '$' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      std::size_t number = 0;
      ++i;
      while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) {
        number = number * 10 + static_cast<std::size_t>(sql[i] - '0');
        ++i;
      }
      highest = std::max(highest, number);
    } else {
      ++i;
    }
  }
  return highest;
}

std::string hexBytea(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 + bytes.size() * 2);
  text += "\\x";
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0f];
  }
  return text;
}

std::vector<PgParam> toParams(const SqlParams& params, std::size_t count) {
  std::vector<PgParam> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const SqlValue& value = params[i];
    if (std::holds_alternative<std::monostate>(value)) {
      values.push_back({true, {}});
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
      values.push_back({false, std::to_string(*number)});
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // libpq passes text up to its first zero byte; PostgreSQL's text cannot hold one anyway.
      if (text->find('\0') != std::string::npos) {
        throw SqlError("PostgreSQL: text parameter $" + std::to_string(i + 1) + " holds a zero byte");
      }
      values.push_back({false, *text});
    } else {
      values.push_back({false, hexBytea(std::get<SqlBlob>(value).bytes)});
    }
  }
  return values;
}

SqlValue numericValue(const pqxx::field& field) {
  const std::string text(field.c_str(), field.size());
  // SUM over BIGINT gives numeric here and an integer in SQLite; whole numbers come back as one.
  try {
    std::size_t used = 0;
    const long long number = std::stoll(text, &used);
    if (used == text.size()) return static_cast<std::int64_t>(number);
  } catch (const std::exception&) {
  }
  return text;
}

SqlValue fieldValue(const pqxx::field& field, pqxx::oid type) {
  if (field.is_null()) return std::monostate{};
  switch (type) {
    case kBool:
      return std::int64_t{field.c_str()[0] == 't' ? 1 : 0};
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      return field.as<std::int64_t>();
    case kBytea:
      return SqlBlob{pqxx::binarystring(field).str()};
    case kNumeric:
      return numericValue(field);
    default:
      return std::string(field.c_str(), field.size());
  }
}

// Without connect_timeout libpq waits as long as the system lets a connection attempt hang (minutes
// for an address that does not answer); the URI's own setting wins.
std::string withConnectTimeout(const std::string& uri, std::chrono::seconds timeout) {
  if (timeout.count() <= 0 || uri.find("connect_timeout") != std::string::npos) return uri;
  const std::string setting = "connect_timeout=" + std::to_string(timeout.count());
  if (uri.starts_with("postgresql://") || uri.starts_with("postgres://")) {
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + setting;
  }
  return uri.empty() ? setting : uri + " " + setting;
}

void pause(std::chrono::milliseconds longest) {
  thread_local std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<long> spread(1, std::max<long>(1, static_cast<long>(longest.count())));
  std::this_thread::sleep_for(std::chrono::milliseconds(spread(random)));
}

}  // namespace

class PostgresStore::Connection {
 public:
  Connection(const std::string& uri, std::uint64_t madeIn, const Options& options)
      : link(uri), quiet(link), generation(madeIn) {
    pqxx::nontransaction setup(link);
    setup.exec("SET application_name = 'plivan-server'");
    if (options.statementTimeout.count() > 0) {
      setup.exec("SET statement_timeout = " + std::to_string(options.statementTimeout.count()));
    }
  }

  // An idle connection has nothing to read; something there is the server's goodbye (it restarted
  // or ended the session) or the end of the stream. Such a connection is dropped before use, which
  // spares the transaction a failed first try.
  bool looksAlive() {
    pollfd socket{link.sock(), POLLIN, 0};
    return socket.fd >= 0 && ::poll(&socket, 1, 0) == 0;
  }

  pqxx::connection link;
  // The server's notices ("table exists, skipping") go nowhere rather than to stderr.
  pqxx::quiet_errorhandler quiet;
  std::uint64_t generation;
};

class PostgresStore::Session final : public SqlSession {
 public:
  explicit Session(pqxx::transaction_base& transaction) : transaction_(transaction) {}

  Failure failure() const { return failure_; }

  SqlRows query(std::string_view sql, const SqlParams& params) override {
    const pqxx::result result = run(sql, params);
    const auto columns = static_cast<std::size_t>(result.columns());
    std::vector<pqxx::oid> types;
    types.reserve(columns);
    for (std::size_t c = 0; c < columns; ++c) types.push_back(result.column_type(pqxx::row::size_type(c)));
    SqlRows rows;
    rows.reserve(result.size());
    for (const pqxx::row& row : result) {
      std::vector<SqlValue> values;
      values.reserve(columns);
      for (std::size_t c = 0; c < columns; ++c)
        values.push_back(fieldValue(row[pqxx::row::size_type(c)], types[c]));
      rows.emplace_back(std::move(values));
    }
    return rows;
  }

  std::int64_t execute(std::string_view sql, const SqlParams& params) override {
    return static_cast<std::int64_t>(run(sql, params).affected_rows());
  }

  void executeScript(std::string_view sql) override {
    guarded([&] { return transaction_.exec(std::string(sql)); });
  }

 private:
  pqxx::result run(std::string_view sql, const SqlParams& params) {
    return guarded([&] {
      const std::vector<PgParam> values = toParams(params, std::min(params.size(), highestParameter(sql)));
      return transaction_.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(values));
    });
  }

  // Runs one statement; a failure ends the transaction on the server, so it is remembered and
  // every later statement refuses at once.
  template <typename Statement>
  pqxx::result guarded(Statement statement) {
    if (failure_ != Failure::none) {
      throw SqlError("PostgreSQL: an earlier statement of this transaction failed");
    }
    try {
      return statement();
    } catch (...) {
      failure_ = classify(std::current_exception());
      std::rethrow_exception(translate(std::current_exception(), failure_));
    }
  }

  pqxx::transaction_base& transaction_;
  Failure failure_ = Failure::none;
};

PostgresStore::PostgresStore(const std::string& uri) : PostgresStore(uri, Options{}) {}

PostgresStore::PostgresStore(const std::string& uri, const Options& options)
    : uri_(withConnectTimeout(uri, options.connectTimeout)), options_(options) {
  options_.poolSize = std::max<std::size_t>(1, options_.poolSize);
  options_.attempts = std::max(1, options_.attempts);
  release(acquire(), true);
}

PostgresStore::~PostgresStore() = default;

// A caller waiting for a connection; callers are served in the order they came, so under a full
// pool no transaction waits much longer than the others.
struct PostgresStore::Waiter {
  std::condition_variable ready;
  std::unique_ptr<Connection> handed;
  bool mayOpen = false;  // given the place of a closed connection: opens its own
};

std::unique_ptr<PostgresStore::Connection> PostgresStore::acquire() {
  std::vector<std::unique_ptr<Connection>> dead;  // closed once the lock is let go
  std::unique_lock lock(mutex_);
  while (waiters_.empty() && !idle_.empty()) {
    std::unique_ptr<Connection> connection = std::move(idle_.back());
    idle_.pop_back();
    if (connection->looksAlive()) return connection;
    dead.push_back(std::move(connection));
    --open_;
  }
  if (waiters_.empty() && open_ < options_.poolSize) {
    ++open_;
  } else {
    Waiter waiter;
    waiters_.push_back(&waiter);
    if (!waiter.ready.wait_for(lock, options_.connectionWait,
                               [&] { return waiter.handed || waiter.mayOpen; })) {
      waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
      throw SqlError("PostgreSQL: no connection came free in time");
    }
    if (waiter.handed) return std::move(waiter.handed);
  }
  const std::uint64_t generation = generation_;
  lock.unlock();
  try {
    auto connection = std::make_unique<Connection>(uri_, generation, options_);
    ++opened_;
    return connection;
  } catch (const std::exception& error) {
    lock.lock();
    passPlaceLocked();
    throw ConnectFailed("PostgreSQL: cannot connect: " + firstLine(error.what()));
  }
}

void PostgresStore::passPlaceLocked() {
  if (waiters_.empty()) {
    --open_;
    return;
  }
  Waiter* next = waiters_.front();
  waiters_.pop_front();
  next->mayOpen = true;
  next->ready.notify_one();
}

void PostgresStore::release(std::unique_ptr<Connection> connection, bool healthy) {
  std::unique_ptr<Connection> closing;
  std::lock_guard lock(mutex_);
  if (healthy && connection->generation == generation_ && connection->link.is_open()) {
    if (waiters_.empty()) {
      idle_.push_back(std::move(connection));
    } else {
      Waiter* next = waiters_.front();
      waiters_.pop_front();
      next->handed = std::move(connection);
      next->ready.notify_one();
    }
  } else {
    closing = std::move(connection);
    passPlaceLocked();
  }
}

void PostgresStore::forgetIdle() {
  std::vector<std::unique_ptr<Connection>> closing;
  std::lock_guard lock(mutex_);
  ++generation_;
  closing.swap(idle_);
  for (std::size_t n = 0; n < closing.size(); ++n) passPlaceLocked();
}

void PostgresStore::transaction(const std::function<void(SqlSession&)>& work) {
  int connectionFailures = 0;
  for (int attempt = 1;; ++attempt) {
    std::exception_ptr error;
    Failure failure = Failure::none;
    std::unique_ptr<Connection> connection;
    // Work that lost four times runs again one at a time in this process: on a hot row the
    // runs that lost would otherwise keep colliding with each other and could lose every time. The
    // gate is taken before a connection, never while holding one, so it cannot deadlock with them.
    std::unique_lock<std::mutex> gate;
    if (attempt > 4) gate = std::unique_lock(retryGate_);
    try {
      connection = acquire();
      pqxx::transaction<pqxx::serializable> transaction(connection->link);
      Session session(transaction);
      try {
        work(session);
      } catch (...) {
        // The work's own exception passes on as it is; a failed statement under it decides whether
        // the work runs again.
        error = std::current_exception();
        failure = session.failure();
      }
      if (!error && session.failure() != Failure::none) {
        // The work caught a failed statement and carried on: the server has already given the
        // transaction up, so it must not look committed.
        failure = session.failure();
        error = std::make_exception_ptr(
            SqlError("PostgreSQL: a statement failed and the transaction was rolled back"));
      }
      if (!error) transaction.commit();
    } catch (...) {
      failure = classify(std::current_exception());
      error = translate(std::current_exception(), failure);
    }
    if (connection) {
      const bool healthy = failure != Failure::connectionLost && failure != Failure::inDoubt;
      release(std::move(connection), healthy);
    }
    if (!error) return;

    if (failure == Failure::inDoubt) {
      forgetIdle();
      throw SqlError("PostgreSQL: the connection dropped while committing; the outcome is unknown");
    }
    if (failure == Failure::connectionLost && attempt < options_.attempts && ++connectionFailures <= 3) {
      // Nothing was committed, so the work may run again on a new connection once the server is back.
      forgetIdle();
      pause(std::chrono::milliseconds(50 * connectionFailures));
      continue;
    }
    if (failure == Failure::retry && attempt < options_.attempts) {
      ++retries_;
      pause(std::chrono::milliseconds(std::min(1 << std::min(attempt, 6), 50)));
      continue;
    }
    std::rethrow_exception(error);
  }
}

void PostgresStore::lockForMigration(SqlSession& session) {
  // The snapshot of a SERIALIZABLE transaction is taken at its first statement, before the lock is
  // granted: a migration that waited would not see what the one before it committed. Migrations
  // therefore run at READ COMMITTED, where every statement after the lock sees the newest data.
  session.executeScript("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
  session.query("SELECT pg_advisory_xact_lock($1)", {kMigrationLockKey});
}

}  // namespace plivan::server
