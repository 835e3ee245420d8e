// Account requests as the service receives them. The first byte picks what the rest is:
//  even: a body given to every field reader under every key the service reads; each value that is
//        accepted must have the form the reader promises (a plain lower-case address, 64 lower-case
//        hex, a vault ID, a 32-byte key);
//  odd:  a whole request to AccountRoutes over a real SQLite file (the second byte picks the
//        endpoint, the third whether it carries the session of a registered account), so the
//        handlers see arbitrary fields. Every answer must be a JSON object other than a
//        server failure; nothing may throw.
#include "server/account/account_request_reader.h"
#include "server/account/account_routes.h"
#include "server/storage/server_clock.h"
#include "server/storage/sqlite_store.h"

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace plivan::server;

const std::array<const char*, 15> kKeys{"eposta",
                                        "giris_gizlisi",
                                        "kasa_id",
                                        "sarili_anahtar",
                                        "kurtarma_sarili",
                                        "kasa_belirtec_ozeti",
                                        "kod",
                                        "sifirlama_belirteci",
                                        "yeni_giris_gizlisi",
                                        "yeni_sarili_anahtar",
                                        "mod",
                                        "eski_veriyi_sil",
                                        "yeni_kasa_id",
                                        "yeni_kasa_belirtec_ozeti",
                                        "anahtar"};

bool isLowerHex(const std::string& text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void check(bool condition) {
  if (!condition) std::abort();
}

void readEveryField(const std::string& body) {
  for (const char* key : kKeys) {
    auto in = AccountRequestReader::parse(body);
    if (!in) return;
    const std::string email = in->email(key);
    if (!email.empty()) {
      check(email.find('@') != std::string::npos &&
            email.find_first_of(" \r\n\t<>\",;") == std::string::npos);
      for (const char c : email) check(!(c >= 'A' && c <= 'Z'));
    }
    const std::string hex = in->hex64(key);
    check(hex.empty() || (hex.size() == 64 && isLowerHex(hex)));
    const std::string vault = in->vaultId(key);
    check(vault.empty() ||
          (vault.size() == 37 && vault.rfind("kasa_", 0) == 0 && isLowerHex(vault.substr(5))));
    const std::string key32 = in->escrowKey(key);
    check(key32.empty() || key32.size() == 44);
    (void)in->wrappedKey(key);
    (void)in->shortText(key);
    (void)in->resetMode(key);
    (void)in->optionalBool(key);
    (void)in->optionalVaultId(key);
    (void)in->optionalHex64(key);
    (void)in->optionalWrappedKey(key);
    check(in->ok() || !in->error().empty());
  }
}

struct Service {
  Service() {
    folder = std::filesystem::temp_directory_path() / ("plivan-fuzz-account-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<SqliteStore>(folder / "server.sqlite");
    AccountOptions options;
    options.hashLimits = LoginHashLimits::minimal();
    // The limits would soon answer every request with 429 and hide the handlers behind them.
    for (RateRule* rule : {&options.rates.loginPerEmail, &options.rates.loginPerAddress,
                           &options.rates.registerPerAddress, &options.rates.codeRequestPerEmail,
                           &options.rates.codeRequestPerAddress, &options.rates.codeCheckPerAddress,
                           &options.rates.resetPerAddress, &options.rates.secretCheckPerAccount}) {
      rule->maxHits = INT64_MAX / 2;
    }
    options.deleteVault = [](SqlSession&, const std::string&) {
    };
    options.log = [](const std::string&) {
    };
    routes = std::make_unique<AccountRoutes>(*store, clock, nullptr, options);
    ApiRequest request;
    request.method = "POST";
    request.path = "/v1/hesap/kayit";
    request.body = nlohmann::json{{"eposta", "fuzz@atolye.com.tr"},
                                  {"giris_gizlisi", std::string(64, 'a')},
                                  {"kasa_id", "kasa_" + std::string(32, 'a')},
                                  {"sarili_anahtar", "{\"v\":1}"},
                                  {"kasa_belirtec_ozeti", std::string(64, 'b')}}
                       .dump();
    const auto answer = routes->handle(request);
    token = nlohmann::json::parse(answer->body).value("oturum_belirteci", std::string());
  }

  ~Service() {
    routes.reset();
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  ManualServerClock clock;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<AccountRoutes> routes;
  std::string token;
};

void handleRequest(const std::uint8_t* data, std::size_t size) {
  static Service service;
  static const std::array<std::pair<const char*, const char*>, 16> kEndpoints{{
      {"POST", "/v1/hesap/kayit"},
      {"POST", "/v1/hesap/giris"},
      {"POST", "/v1/hesap/eposta-dogrulama-iste"},
      {"POST", "/v1/hesap/eposta-dogrula"},
      {"POST", "/v1/hesap/sifre-sifirla-iste"},
      {"POST", "/v1/hesap/sifre-sifirla-dogrula"},
      {"POST", "/v1/hesap/sifre-sifirla-anahtar"},
      {"POST", "/v1/hesap/kurtarma-hazirla"},
      {"POST", "/v1/hesap/sifre-sifirla-uygula"},
      {"POST", "/v1/hesap/sifre-degistir"},
      {"POST", "/v1/hesap/kurtarma-ayarla"},
      {"POST", "/v1/hesap/anahtar-emaneti"},
      {"DELETE", "/v1/hesap/anahtar-emaneti"},
      {"POST", "/v1/hesap/cikis"},
      {"DELETE", "/v1/hesap"},
      {"PUT", "/v1/hesap/giris"},
  }};
  if (size < 2) return;
  const auto& [method, path] = kEndpoints[data[0] % kEndpoints.size()];
  const bool signedIn = (data[1] & 1) != 0;
  ApiRequest request;
  request.method = method;
  request.path = path;
  request.remoteAddress = "192.0.2.1";
  // Logging out or deleting would end the shared session; those run with a copy that is not it.
  const bool ending = request.path == "/v1/hesap/cikis" || request.method == "DELETE";
  if (signedIn && !ending) request.headers["authorization"] = "Bearer " + service.token;
  request.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto answer = service.routes->handle(request);
  check(answer.has_value());
  const auto body = nlohmann::json::parse(answer->body, nullptr, false);
  check(body.is_object());
  check(answer->status != 500);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    readEveryField(rest);
  } else {
    handleRequest(data + 1, size - 1);
  }
  return 0;
}
