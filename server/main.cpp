// plivan-server: the sync, account and update-publishing service of Plivan.

#include "server/account/account_commands.h"
#include "server/account/account_routes.h"
#include "server/account/smtp_mailer.h"
#include "server/http/http_front.h"
#include "server/release/release_commands.h"
#include "server/storage/open_store.h"
#include "server/storage/server_clock.h"
#include "server/sync/sync_routes.h"
#include "server/sync/sync_vaults.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plivan::server {

namespace {

// Exit statuses: 0 on success and 2 for every refusal, as the usage text states.
constexpr int kDone = 0;
constexpr int kRefused = 2;

const char* const kUsage = R"(Kullanım:
  plivan-server serve --data KLASÖR [--listen ADRES:PORT] [--tls-cert DOSYA --tls-key DOSYA]
                      [--postgres URI]

serve      Eşitleme hizmetini başlatır; SIGTERM ya da SIGINT ile düzgünce durur.
  --data       Sunucunun klasörü: SQLite veri dosyası (plivan-server.sqlite) ve yayımlanan
               güncelleme dosyaları (indir/, /indir/<ad> adresinden sunulur).
  --listen     Dinlenecek adres (varsayılan 127.0.0.1:8443; IPv6 için [::1]:8443).
  --tls-cert   HTTPS sertifika zinciri (PEM); --tls-key ile birlikte verilir. Bunlar olmadan
  --tls-key    sunucu şifresiz HTTP konuşur ve yalnızca yerel adreste (127.0.0.1, ::1) dinler:
               önüne HTTPS sonlandıran bir ters vekil koyun.
  --postgres   SQLite yerine bu PostgreSQL veritabanı (postgresql://...): birden çok sunucu
               aynı veritabanını paylaşabilir.

  plivan-server keygen --out DOSYA
  plivan-server release --key DOSYA --package DOSYA --version X.Y.Z --code N
                        --platform windows|linux --out KLASÖR/indir [--url https://SUNUCU] [--note METİN]
  plivan-server account verify EPOSTA --data KLASÖR [--postgres URI]

keygen     Güncelleme imzası için Ed25519 anahtar çifti yazar; açık anahtarı (64 onaltılık hane)
           yazdırır.
release    Paketi yayın klasörüne kopyalar, surum.json ve imzasını yazar.
account verify
           Bir e-posta adresini doğrulanmış sayar (e-posta gönderimi ayarlı değilken).
           E-posta: PLIVAN_SMTP_URL, PLIVAN_SMTP_USER, PLIVAN_SMTP_PASSWORD, PLIVAN_SMTP_FROM.

Çıkış kodları: 0 tamam; 2 geçersiz girdi ya da sunucu başlatılamadı (iletisi stderr'de).
)";

// Writes the message to err after the program name and returns the refusal status, so callers can
// return it directly.
int refuse(std::ostream& err, const std::string& message) {
  err << "plivan-server: " << message << '\n';
  return kRefused;
}

struct ServeOptions {
  std::optional<std::filesystem::path> data;
  std::string listen = "127.0.0.1:8443";
  std::optional<std::filesystem::path> tlsCertificate;
  std::optional<std::filesystem::path> tlsKey;
  std::optional<std::string> postgres;
};

struct ListenAddress {
  std::string host;
  int port = 0;
};

// "127.0.0.1:8443", "0.0.0.0:443", "[::1]:8443"; the port 0 picks any free port.
std::optional<ListenAddress> parseListen(const std::string& text) {
  // The last colon splits host from port, so an IPv6 host keeps its own colons. For example,
  // "[::1]:8443" gives "[::1]" and 8443, and ":8443" is refused.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  if (host.front() == '[') {
    // A bracketed host needs at least one character inside, so "[]" is refused.
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  }
  unsigned char buffer[16];
  // The host must be a literal IPv4 or IPv6 address; a name such as "localhost" is refused.
  const bool v4 = ::inet_pton(AF_INET, host.c_str(), buffer) == 1;
  const bool v6 = ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
  if (!v4 && !v6) return std::nullopt;
  int number = -1;
  // from_chars must consume the whole port, so "8443x" and "+80" are refused. Port 0 is allowed.
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || number < 0 ||
      number > 65535)
    return std::nullopt;
  return ListenAddress{host, number};
}

bool isLoopback(const std::string& host) {
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::optional<ServeOptions> parseServe(const std::vector<std::string>& args, std::ostream& err, int& status) {
  ServeOptions options;
  // Records the options already given, so a repeated option is refused instead of overriding the
  // earlier value.
  std::map<std::string, bool> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    const bool known = name == "--data" || name == "--listen" || name == "--tls-cert" ||
                       name == "--tls-key" || name == "--postgres";
    if (!known) {
      status = refuse(err, "Bilinmeyen seçenek: " + name + " (plivan-server help)");
      return std::nullopt;
    }
    if (seen[name]) {
      status = refuse(err, name + " birden çok kez verildi.");
      return std::nullopt;
    }
    seen[name] = true;
    // Every option takes a value. A missing or empty next argument is refused, so a trailing
    // "--data" fails.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      status = refuse(err, name + " bir değer bekliyor.");
      return std::nullopt;
    }
    // Moves past the value, so the loop resumes at the next option name.
    const std::string& value = args[++i];
    if (name == "--data") options.data = value;
    if (name == "--listen") options.listen = value;
    if (name == "--tls-cert") options.tlsCertificate = value;
    if (name == "--tls-key") options.tlsKey = value;
    if (name == "--postgres") options.postgres = value;
  }
  if (!options.data) {
    status = refuse(err, "--data KLASÖR gerekli.");
    return std::nullopt;
  }
  // Both TLS files or neither, matching what HttpFront itself requires.
  if (options.tlsCertificate.has_value() != options.tlsKey.has_value()) {
    status = refuse(err, "--tls-cert ve --tls-key birlikte verilmeli.");
    return std::nullopt;
  }
  return options;
}

// SIGTERM and SIGINT stop the server: they are blocked in every thread and taken by one watcher.
class StopSignals {
 public:
  // Must be made before any other thread starts. Threads inherit the blocked mask, so these
  // signals reach only the watcher's sigwait.
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the process
  }
  void watch(std::function<void()> onStop) {
    watcher_ = std::thread([this, onStop = std::move(onStop)] {
      int signal = 0;
      sigwait(&set_, &signal);
      // The destructor sets released_ before it sends its own signal, so that wakeup never calls
      // onStop.
      if (!released_) onStop();
    });
  }
  // With no watcher there is nothing to wake. Otherwise the watcher is woken with SIGTERM and
  // joined, and released_ keeps it from touching the server, which is already destroyed by then.
  ~StopSignals() {
    if (!watcher_.joinable()) return;
    released_ = true;
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  sigset_t set_{};
  std::thread watcher_;
  std::atomic<bool> released_{false};
};

int runServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int status = kDone;
  const auto options = parseServe(args, err, status);
  if (!options) return status;
  const auto address = parseListen(options->listen);
  if (!address) return refuse(err, "Geçersiz dinleme adresi: " + options->listen + " (ör. 127.0.0.1:8443)");
  // Without TLS only loopback addresses are accepted, so plain HTTP never listens on a network
  // interface.
  if (!options->tlsCertificate && !isLoopback(address->host)) {
    return refuse(err, "TLS olmadan yalnızca yerel adreste (127.0.0.1 ya da ::1) dinlenir; " +
                           options->listen + " için --tls-cert ve --tls-key verin.");
  }

  // Constructed before the store and server, so their threads inherit the blocked signals and it
  // outlives the server.
  StopSignals signals;
  try {
    auto store = openStore(*options->data, options->postgres);
    SystemServerClock clock;
    SyncVaults vaults(*store, clock);
    SyncRoutes syncRoutes(vaults);
    AccountOptions accountOptions;
    accountOptions.deleteVault = &SyncVaults::removeWithin;
    accountOptions.log = [&err](const std::string& line) {
      err << line << '\n';
    };
    AccountRoutes accountRoutes(*store, clock, mailerFromEnvironment(), accountOptions);
    std::vector<ApiRoutes*> routes{&syncRoutes, &accountRoutes};

    HttpFrontOptions front;
    front.host = address->host;
    front.port = address->port;
    front.tlsCertificate = options->tlsCertificate;
    front.tlsKey = options->tlsKey;
    // Downloads always come from <data>/indir. The folder is created when missing, and a failure
    // to create it is ignored.
    front.downloadFolder = *options->data / "indir";
    std::error_code ignored;
    std::filesystem::create_directories(*front.downloadFolder, ignored);
    // The library's overall body cap follows the store's largest push, so that a push of the
    // largest allowed size is not cut off by the front's general limit.
    front.largestBodyCap = vaults.limits().maxPushBytes;
    front.log = &err;
    HttpFront server(routes, front);
    // A signal that arrives before the watcher exists stays pending while blocked, so sigwait
    // picks it up later. stop() copes with being called before run() listens.
    server.bind();
    signals.watch([&server] { server.stop(); });
    out << "plivan-server dinliyor: " << server.address() << std::endl;
    server.run();
    out << "plivan-server durdu." << std::endl;
  } catch (const std::exception& e) {
    // Any exception from opening the store, reading the TLS files or binding ends with status 2
    // and its message.
    return refuse(err, e.what());
  }
  return kDone;
}

// plivan-server account verify EMAIL [--data DIR | --postgres URI]: the operator marks an address
// verified (a server without mail cannot send the code).
int runAccount(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The first argument must be "verify" and the second is the address. Options start at index 2.
  if (args.size() < 2 || args[0] != "verify") {
    return refuse(err, "Kullanım: plivan-server account verify EPOSTA --data KLASÖR [--postgres URI]");
  }
  std::optional<std::filesystem::path> data;
  std::optional<std::string> postgres;
  // Options are read in name-value pairs. A name with no value after it is refused.
  for (std::size_t i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size() || args[i + 1].empty()) return refuse(err, args[i] + " bir değer bekliyor.");
    if (args[i] == "--data") {
      data = args[i + 1];
    } else if (args[i] == "--postgres") {
      postgres = args[i + 1];
    } else {
      return refuse(err, "Bilinmeyen seçenek: " + args[i]);
    }
  }
  if (!data) return refuse(err, "--data KLASÖR gerekli.");
  try {
    auto store = openStore(*data, postgres);
    SystemServerClock clock;
    // The account tables are made on first use, so a fresh folder answers "unknown address".
    AccountRoutes routes(*store, clock, nullptr);
    return runAccountVerifyCommand(*store, args[1], out, err);
  } catch (const std::exception& e) {
    return refuse(err, e.what());
  }
}

using Command = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;

int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::map<std::string, Command> commands{{"serve", runServe},
                                                {"keygen", runKeygenCommand},
                                                {"release", runReleaseCommand},
                                                {"account", runAccount}};
  if (args.empty()) {
    err << kUsage;
    return kRefused;
  }
  // Help goes to out with status 0. A missing command puts the usage on err with status 2.
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    out << kUsage;
    return kDone;
  }
  const auto command = commands.find(args[0]);
  if (command == commands.end()) {
    // An unknown command prints the usage, then the error, both on err.
    err << kUsage;
    return refuse(err, "Bilinmeyen komut: " + args[0]);
  }
  // The command sees only the arguments after its own name.
  return command->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
}

}  // namespace

}  // namespace plivan::server

int main(int argc, char** argv) {
  // argv[0], the program's own name, is dropped.
  std::vector<std::string> args(argv + 1, argv + argc);
  return plivan::server::dispatch(args, std::cout, std::cerr);
}
