#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plivan::server::testing {

// A PostgreSQL cluster of the test's own: made with initdb in a temporary folder, listening on a free
// loopback port (and a unix socket in that folder), stopped and deleted when the object goes. When
// the test runs as root the cluster runs as "nobody", since PostgreSQL refuses to run as root.
class PrivatePostgres {
 public:
  struct Options {
    // Off for speed in unit tests; a load run turns it on to measure real commits.
    bool durable = false;
  };

  // The folder holding initdb, pg_ctl and postgres, or nothing when PostgreSQL is not installed
  // (PLIVAN_PG_BINDIR, then the newest /usr/lib/postgresql/N/bin, then PATH).
  static std::optional<std::filesystem::path> binaries();

  // Throws std::runtime_error with the server's log when the cluster cannot be made or started.
  static std::unique_ptr<PrivatePostgres> start(const Options& options);
  static std::unique_ptr<PrivatePostgres> start() { return start(Options{}); }
  // One cluster for the whole test program, started on first use and stopped when the program
  // exits; tests take a database of their own in it (createDatabase). PLIVAN_PG_DURABLE=1 turns
  // durability on.
  static PrivatePostgres& shared();
  ~PrivatePostgres();
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  int port() const { return port_; }
  // postgresql://plivan@127.0.0.1:PORT/DATABASE
  std::string uri(const std::string& database = "postgres") const;
  // Makes an empty database with a name of its own and returns its URI.
  std::string createDatabase();

  // Restarts the server (every open connection drops); returns when it accepts connections again.
  void restart();
  void stop();
  void startAgain();

 private:
  PrivatePostgres(std::filesystem::path folder, std::filesystem::path bin);
  static std::filesystem::path makeFolder(const std::string& prefix);
  static std::filesystem::path templateData(const std::filesystem::path& bin);
  void run(const std::vector<std::string>& arguments, const std::string& what) const;
  void startServer();
  void watchOverCluster() const;

  std::filesystem::path folder_;
  std::filesystem::path bin_;
  int port_ = 0;
  bool running_ = false;
  int databases_ = 0;
  std::mutex mutex_;
};

}  // namespace plivan::server::testing
