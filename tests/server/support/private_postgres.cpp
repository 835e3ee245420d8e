#include "tests/server/support/private_postgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

// libpqxx 6.4 drops the libpq result of a statement whose connection broke under it (it asks the
// dead connection for its encoding before taking the result over): a couple of kilobytes per
// broken connection, which the restart tests provoke on purpose. Only that path is excused.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:pqxx::connection_base::exec_params\n";
}

namespace plivan::server::testing {

namespace {

namespace fs = std::filesystem;

bool hasServer(const fs::path& folder) {
  std::error_code error;
  return fs::exists(folder / "initdb", error) && fs::exists(folder / "pg_ctl", error) &&
         fs::exists(folder / "postgres", error);
}

// A port the kernel just handed out on loopback; free again once the probe socket closes.
int freeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = errno;
    ::close(probe);
    throw std::system_error(error, std::generic_category(), "bind");
  }
  ::close(probe);
  return ntohs(address.sin_port);
}

std::string tail(const fs::path& file, std::size_t bytes = 4000) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

bool runningAsRoot() {
  return ::geteuid() == 0;
}

std::string copyProgram() {
  for (const char* candidate : {"/usr/bin/cp", "/bin/cp"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  throw std::runtime_error("cp not found");
}

fs::path runuser() {
  for (const char* candidate : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  throw std::runtime_error("running as root needs runuser to start PostgreSQL as nobody");
}

}  // namespace

std::optional<fs::path> PrivatePostgres::binaries() {
  if (const char* configured = std::getenv("PLIVAN_PG_BINDIR"); configured && *configured) {
    if (hasServer(configured)) return fs::path(configured);
    return std::nullopt;
  }
  std::error_code error;
  std::vector<std::pair<int, fs::path>> versions;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    if (hasServer(entry.path() / "bin")) versions.emplace_back(std::stoi(name), entry.path() / "bin");
  }
  if (!versions.empty()) return std::max_element(versions.begin(), versions.end())->second;
  if (const char* path = std::getenv("PATH")) {
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
      if (!folder.empty() && hasServer(folder)) return fs::path(folder);
    }
  }
  return std::nullopt;
}

PrivatePostgres::PrivatePostgres(fs::path folder, fs::path bin)
    : folder_(std::move(folder)), bin_(std::move(bin)) {}

// A fresh folder the server's user owns.
fs::path PrivatePostgres::makeFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  if (runningAsRoot()) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("running as root needs the user nobody");
    if (::chown(pattern.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      throw std::system_error(errno, std::generic_category(), "chown " + pattern);
    }
  }
  return pattern;
}

// initdb takes a second or more and every test program starts a cluster, so its output is made
// once per PostgreSQL installation and user and copied. It is made aside and renamed into place,
// so test programs starting together never see half of it.
fs::path PrivatePostgres::templateData(const fs::path& bin) {
  const uid_t owner = runningAsRoot() ? ::getpwnam("nobody")->pw_uid : ::geteuid();
  const fs::path ready = fs::temp_directory_path() / ("plivan-pg-template-" + std::to_string(owner) + "-" +
                                                      std::to_string(std::hash<std::string>{}(bin.string())));
  std::error_code error;
  if (fs::exists(ready / "data" / "PG_VERSION", error)) return ready / "data";
  PrivatePostgres maker(makeFolder("plivan-pg-making-"), bin);
  maker.run({(bin / "initdb").string(), "-D", (maker.folder_ / "data").string(), "-A", "trust", "-U",
             "plivan", "-E", "UTF8", "--locale=C", "--no-sync"},
            "initdb");
  // Fails when another program got there first; its template is as good, and ours goes.
  fs::rename(maker.folder_, ready, error);
  return ready / "data";
}

std::unique_ptr<PrivatePostgres> PrivatePostgres::start(const Options& options) {
  const std::optional<fs::path> bin = binaries();
  if (!bin) throw std::runtime_error("PostgreSQL is not installed");
  const fs::path source = templateData(*bin);
  std::unique_ptr<PrivatePostgres> cluster(new PrivatePostgres(makeFolder("plivan-pg-"), *bin));
  const fs::path data = cluster->folder_ / "data";
  cluster->run({copyProgram(), "-a", source.string(), data.string()}, "copy the cluster template");
  {
    // Settings the tests rely on: a short deadlock check so a provoked deadlock resolves at once,
    // and no durability work unless a load run measures it.
    std::ofstream conf(data / "postgresql.conf", std::ios::app);
    conf << "\nlisten_addresses = '127.0.0.1'\n"
         << "unix_socket_directories = '" << cluster->folder_.string() << "'\n"
         << "deadlock_timeout = 50ms\n"
         << "max_connections = 300\n"
         << "shared_buffers = 32MB\n"
         << "log_min_messages = warning\n"
         << (options.durable ? "" : "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n");
  }
  cluster->startServer();
  cluster->watchOverCluster();
  return cluster;
}

PrivatePostgres& PrivatePostgres::shared() {
  // PLIVAN_PG_DURABLE=1 makes commits reach the disk, for load figures that count them.
  static const std::unique_ptr<PrivatePostgres> cluster = [] {
    Options options;
    const char* durable = std::getenv("PLIVAN_PG_DURABLE");
    options.durable = durable != nullptr && std::string(durable) == "1";
    return start(options);
  }();
  return *cluster;
}

PrivatePostgres::~PrivatePostgres() {
  try {
    if (running_)
      run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m", "immediate", "-w", "stop"},
          "pg_ctl stop");
  } catch (const std::exception&) {
    // The folder goes anyway; a server still running on it stops when it sees its data gone.
  }
  std::error_code error;
  fs::remove_all(folder_, error);
}

std::string PrivatePostgres::uri(const std::string& database) const {
  return "postgresql://plivan@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PrivatePostgres::createDatabase() {
  std::lock_guard lock(mutex_);
  const std::string name = "test_" + std::to_string(++databases_);
  pqxx::connection connection(uri());
  pqxx::nontransaction command(connection);
  command.exec("CREATE DATABASE " + connection.quote_name(name));
  return uri(name);
}

void PrivatePostgres::startServer() {
  // Another process may take the probed port before the server binds it; try a few.
  for (int attempt = 1;; ++attempt) {
    port_ = freeLoopbackPort();
    try {
      run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l",
           (folder_ / "server.log").string(), "-o", "-p " + std::to_string(port_), "-w", "-t", "60", "start"},
          "pg_ctl start");
      running_ = true;
      return;
    } catch (const std::runtime_error&) {
      if (attempt == 3) throw;
    }
  }
}

// A test killed at its time limit never reaches the destructor; a small watcher in a session of its
// own then stops the server and deletes the folder once this process is gone.
void PrivatePostgres::watchOverCluster() const {
  std::vector<std::string> command{"/bin/sh",
                                   "-c",
                                   "parent=$1; folder=$2; shift 2; "
                                   "while kill -0 \"$parent\" 2>/dev/null; do sleep 1; done; "
                                   "\"$@\"; rm -rf \"$folder\"",
                                   "plivan-pg-watch",
                                   std::to_string(::getpid()),
                                   folder_.string()};
  if (runningAsRoot()) command.insert(command.end(), {runuser().string(), "-u", "nobody", "--"});
  command.insert(command.end(), {(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m",
                                 "immediate", "-w", "stop"});
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing inherited: CTest waits for every holder of the test's output to close it.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t watcher = 0;
  const int spawned = ::posix_spawn(&watcher, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "start the cluster's watcher");
}

void PrivatePostgres::restart() {
  run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(),
       "-m", "fast", "-w", "-t", "60", "restart"},
      "pg_ctl restart");
  running_ = true;
}

void PrivatePostgres::stop() {
  run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m", "fast", "-w", "stop"},
      "pg_ctl stop");
  running_ = false;
}

void PrivatePostgres::startAgain() {
  run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(),
       "-o", "-p " + std::to_string(port_), "-w", "-t", "60", "start"},
      "pg_ctl start");
  running_ = true;
}

// Runs one PostgreSQL program (as nobody when the test is root), its output going to a log in the
// folder; throws with that log and the server's when it does not exit 0.
void PrivatePostgres::run(const std::vector<std::string>& arguments, const std::string& what) const {
  std::vector<std::string> command;
  if (runningAsRoot()) command = {runuser().string(), "-u", "nobody", "--"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment{"LC_ALL=C", "LANG=C"};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const fs::path log = folder_ / "commands.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The program runs from the cluster's folder: nobody may not be able to enter the test's own.
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), what);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), what);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(what + " failed\n" + tail(log) + "\n--- server log ---\n" +
                             tail(folder_ / "server.log"));
  }
}

}  // namespace plivan::server::testing
