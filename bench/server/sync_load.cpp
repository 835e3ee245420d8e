// Load run of the sync service: many devices, each with its own vault, push pages of records and
// pull them back through the HTTP front on loopback for a fixed time; then every vault is read
// back in full and checked for lost and doubled records.
//
//   bench_server_sync_load [--seconds 60] [--devices 200] [--records 100] [--interval-ms 3000]
//                          [--data DIR | --postgres URI [--pool N]]
//
// With --postgres the vaults live in that PostgreSQL database (the server's PostgresStore with a
// pool of N connections, 8 by default) instead of a SQLite file in DIR. The vault names carry a
// tag of the run, so one database takes any number of runs. A cluster of its own for a run, as a
// user other than root (PostgreSQL refuses root; prefix each command with `runuser -u nobody --`
// when root), in a folder that user owns:
//
//   initdb -D /tmp/pg/data -A trust -U plivan -E UTF8 --locale=C
//   pg_ctl -D /tmp/pg/data -l /tmp/pg/log -o "-p 55432 -c max_connections=50" -w start
//   bench_server_sync_load --postgres postgresql://plivan@127.0.0.1:55432/postgres
//   pg_ctl -D /tmp/pg/data -m fast -w stop
//
// Each device starts a push-and-pull round every --interval-ms (the default offers 200 x 100
// records every 3 s, about 6 700 records/s); --interval-ms 0 runs every device flat out, which
// measures the most the service takes (latency is then queueing, not service time).

#include "server/http/http_front.h"
#include "server/storage/postgres_store.h"
#include "server/storage/server_clock.h"
#include "server/storage/sqlite_store.h"
#include "server/sync/sync_routes.h"
#include "server/sync/sync_vaults.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plivan::server;
using Json = nlohmann::json;
using Steady = std::chrono::steady_clock;

struct Options {
  int seconds = 60;
  int devices = 200;
  int records = 100;
  int intervalMs = 3000;
  std::filesystem::path data;
  std::optional<std::string> postgres;
  int pool = 8;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--seconds") {
      options.seconds = std::stoi(value);
    } else if (name == "--devices") {
      options.devices = std::stoi(value);
    } else if (name == "--records") {
      options.records = std::stoi(value);
    } else if (name == "--interval-ms") {
      options.intervalMs = std::stoi(value);
    } else if (name == "--data") {
      options.data = value;
    } else if (name == "--postgres") {
      options.postgres = value;
    } else if (name == "--pool") {
      options.pool = std::stoi(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.seconds > 0 && options.devices > 0 && options.records > 0 &&
         options.intervalMs >= 0 && options.pool > 0 && !(options.postgres && !options.data.empty());
}

struct Device {
  std::string vaultId;
  std::string token;
  std::vector<std::string> pushedIds;  // every record id this device pushed (each once)
  std::vector<double> pushMs;
  std::vector<double> pullMs;
  std::int64_t pulledRecords = 0;
  int failures = 0;
};

httplib::Headers headersOf(const Device& device) {
  return {{"Authorization", "Bearer " + device.token}, {"X-Kasa-Id", device.vaultId}};
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// One device's loop: push a page of new records, then pull what is new, until the time is up.
void runDevice(Device& device, int port, const Options& options, Steady::time_point end,
               const std::string& payload, std::chrono::milliseconds startDelay) {
  const int records = options.records;
  std::this_thread::sleep_for(startDelay);
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_read_timeout(std::chrono::seconds(30));
  client.set_write_timeout(std::chrono::seconds(30));
  const auto headers = headersOf(device);
  const std::string digest = SyncRoutes::tokenDigest(device.token);
  const auto opened = client.Post(
      "/v1/kasa", Json{{"kasa_id", device.vaultId}, {"belirtec_ozeti", digest}}.dump(), "application/json");
  if (!opened || (opened->status != 201 && opened->status != 200)) {
    ++device.failures;
    std::fprintf(
        stderr, "vault failed: %s\n",
        opened ? std::to_string(opened->status).c_str() : httplib::to_string(opened.error()).c_str());
    return;
  }
  auto nextRound = Steady::now();
  std::int64_t cursor = 0;
  std::int64_t clock = 1'767'225'600'000;
  for (int round = 0; Steady::now() < end; ++round) {
    if (options.intervalMs > 0) {
      std::this_thread::sleep_until(nextRound);
      nextRound += std::chrono::milliseconds(options.intervalMs);
      if (Steady::now() >= end) break;
    }
    Json list = Json::array();
    for (int r = 0; r < records; ++r) {
      // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "r" + std::to_string(...).
      std::string id = "r";
      id += std::to_string(round);
      id += '_';
      id += std::to_string(r);
      list.push_back(Json{{"id", id},
                          {"tur", "stok_hareketi"},
                          {"guncelleme_zamani", ++clock},
                          {"cihaz_id", "device_" + device.vaultId},
                          {"silindi", 0},
                          {"sifreli_veri", payload}});
      device.pushedIds.push_back(id);
    }
    const std::string body = Json{{"kayitlar", list}}.dump();
    auto started = Steady::now();
    const auto pushed = client.Put("/v1/kayitlar", headers, body, "application/json");
    device.pushMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - started).count());
    if (!pushed || pushed->status != 200) {
      ++device.failures;
      std::fprintf(
          stderr, "push failed: %s\n",
          pushed ? std::to_string(pushed->status).c_str() : httplib::to_string(pushed.error()).c_str());
      device.pushedIds.resize(device.pushedIds.size() - static_cast<std::size_t>(records));
      continue;
    }
    for (bool more = true; more;) {
      started = Steady::now();
      const auto page =
          client.Get(("/v1/degisiklikler?sonra=" + std::to_string(cursor) + "&limit=100").c_str(), headers);
      device.pullMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - started).count());
      if (!page || page->status != 200) {
        ++device.failures;
        std::fprintf(stderr, "pull failed: %s\n",
                     page ? std::to_string(page->status).c_str() : httplib::to_string(page.error()).c_str());
        break;
      }
      const Json answer = Json::parse(page->body);
      device.pulledRecords += static_cast<std::int64_t>(answer["kayitlar"].size());
      cursor = answer["yeni_imlec"];
      more = answer["kalan_var"];
    }
  }
}

// Reads the whole vault back and compares it with what the device pushed.
std::pair<std::size_t, std::size_t> check(const Device& device, int port) {
  httplib::Client client("127.0.0.1", port);
  const auto headers = headersOf(device);
  std::map<std::string, int> seen;
  std::int64_t cursor = 0;
  for (bool more = true; more;) {
    const auto page =
        client.Get(("/v1/degisiklikler?sonra=" + std::to_string(cursor) + "&limit=100").c_str(), headers);
    if (!page || page->status != 200) return {device.pushedIds.size(), 0};
    const Json answer = Json::parse(page->body);
    for (const auto& record : answer["kayitlar"]) ++seen[record["id"].get<std::string>()];
    cursor = answer["yeni_imlec"];
    more = answer["kalan_var"];
  }
  std::size_t lost = 0;
  std::size_t doubled = 0;
  for (const auto& id : device.pushedIds) {
    const auto found = seen.find(id);
    if (found == seen.end()) ++lost;
  }
  for (const auto& [id, count] : seen) doubled += static_cast<std::size_t>(count - 1);
  if (seen.size() != device.pushedIds.size() - lost)
    doubled += seen.size() - (device.pushedIds.size() - lost);
  return {lost, doubled};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "Kullanım: bench_server_sync_load [--seconds 60] [--devices 200] [--records 100] "
                 "[--interval-ms 3000] [--data KLASÖR | --postgres URI [--pool N]]\n";
    return 2;
  }
  const bool ownFolder = options.data.empty() && !options.postgres;
  if (ownFolder)
    options.data =
        std::filesystem::temp_directory_path() / ("plivan-load-" + std::to_string(std::random_device{}()));
  std::unique_ptr<SqlStore> store;
  if (options.postgres) {
    PostgresStore::Options storeOptions;
    storeOptions.poolSize = static_cast<std::size_t>(options.pool);
    store = std::make_unique<PostgresStore>(*options.postgres, storeOptions);
  } else {
    std::filesystem::create_directories(options.data);
    store = std::make_unique<SqliteStore>(options.data / "plivan-server.sqlite");
  }
  SystemServerClock clock;
  SyncVaults vaults(*store, clock);
  SyncRoutes routes(vaults);
  HttpFrontOptions frontOptions;
  frontOptions.port = 0;
  frontOptions.largestBodyCap = vaults.limits().maxPushBytes;
  frontOptions.threads = static_cast<std::size_t>(options.devices) + 16;
  HttpFront front({&routes}, frontOptions);
  const int port = front.bind();
  std::thread serving([&] { front.run(); });

  // A print-job-sized encrypted row: about 1.3 KB of base64.
  const std::string payload(1300, 'Q');
  std::vector<Device> devices(static_cast<std::size_t>(options.devices));
  const std::string run = std::to_string(std::random_device{}());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    devices[i].vaultId = "kasa_yuk_" + run + "_" + std::to_string(i);
    devices[i].token = "belirtec-" + std::to_string(i) + "-" + std::to_string(std::random_device{}());
  }
  const auto started = Steady::now();
  const auto end = started + std::chrono::seconds(options.seconds);
  std::vector<std::thread> threads;
  // Devices start spread over one interval, as devices of many workshops would.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const auto delay = std::chrono::milliseconds(options.intervalMs * static_cast<int>(i) /
                                                 static_cast<int>(devices.size()));
    threads.emplace_back([&, i, delay] { runDevice(devices[i], port, options, end, payload, delay); });
  }
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Steady::now() - started).count();

  std::vector<double> pushMs;
  std::vector<double> pullMs;
  std::size_t pushed = 0;
  std::int64_t pulled = 0;
  int failures = 0;
  for (const auto& device : devices) {
    pushMs.insert(pushMs.end(), device.pushMs.begin(), device.pushMs.end());
    pullMs.insert(pullMs.end(), device.pullMs.begin(), device.pullMs.end());
    pushed += device.pushedIds.size();
    pulled += device.pulledRecords;
    failures += device.failures;
  }
  std::vector<double> allMs = pushMs;
  allMs.insert(allMs.end(), pullMs.begin(), pullMs.end());

  std::size_t lost = 0;
  std::size_t doubled = 0;
  for (const auto& device : devices) {
    const auto [l, d] = check(device, port);
    lost += l;
    doubled += d;
  }
  front.stop();
  serving.join();

  std::printf(
      "devices %d, %d records per push, a round every %d ms per device (0: flat out), %.1f s, %s\n",
      options.devices, options.records, options.intervalMs, elapsed,
      options.postgres ? ("PostgreSQL, " + std::to_string(options.pool) + " connections").c_str() : "SQLite");
  if (const auto* postgres = dynamic_cast<const PostgresStore*>(store.get()))
    std::printf("transactions PostgreSQL cancelled and the store ran again: %llu\n",
                static_cast<unsigned long long>(postgres->retries()));
  std::printf("pushed  %zu records (%.0f records/s), %zu requests: p50 %.1f ms, p99 %.1f ms\n", pushed,
              static_cast<double>(pushed) / elapsed, pushMs.size(), percentile(pushMs, 0.5),
              percentile(pushMs, 0.99));
  std::printf("pulled  %lld records (%.0f records/s), %zu requests: p50 %.1f ms, p99 %.1f ms\n",
              static_cast<long long>(pulled), static_cast<double>(pulled) / elapsed, pullMs.size(),
              percentile(pullMs, 0.5), percentile(pullMs, 0.99));
  std::printf("all requests: p50 %.1f ms, p99 %.1f ms; failed requests %d\n", percentile(allMs, 0.5),
              percentile(allMs, 0.99), failures);
  std::printf("read back: %zu lost, %zu doubled\n", lost, doubled);
  if (ownFolder) std::filesystem::remove_all(options.data);
  return lost == 0 && doubled == 0 && failures == 0 ? 0 : 1;
}
