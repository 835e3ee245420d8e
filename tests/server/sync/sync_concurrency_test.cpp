#include "sync_test_support.h"

#include <atomic>
#include <map>
#include <thread>

namespace plivan::server::test {
namespace {

using nlohmann::json;

// Pushers and a reader share one vault at the same time. The reader moves its cursor forward page
// by page the way the program does; if a record committed after the reader passed its number could
// get a smaller one, the reader would never see it.
TEST(SyncConcurrencyTest, AReaderSeesEveryRecordOfConcurrentPushersExactlyOnce) {
  TempFolder folder;
  SyncServer server(folder.path() / "server.sqlite");
  const Device device{"kasa_concurrent", "token-of-the-concurrent-vault"};
  ASSERT_EQ(server.call(device.open()).status, 201);

  constexpr int kPushers = 6;
  constexpr int kPushesEach = 40;
  constexpr int kRecordsPerPush = 7;
  std::atomic<int> pushersRunning{kPushers};
  std::atomic<int> failedCalls{0};
  std::map<std::string, int> seen;
  std::vector<std::int64_t> cursors;

  std::thread reader([&] {
    std::int64_t cursor = 0;
    for (;;) {
      const bool pushersDone = pushersRunning.load() == 0;
      bool more = true;
      while (more) {
        const ApiResponse answer = server.call(device.pull(cursor, 13));
        if (answer.status != 200) {
          ++failedCalls;
          return;
        }
        const json page = bodyOf(answer);
        for (const auto& record : page["kayitlar"]) ++seen[record["id"].get<std::string>()];
        cursor = page["yeni_imlec"];
        cursors.push_back(cursor);
        more = page["kalan_var"];
      }
      if (pushersDone) return;  // one full pass after the last push committed
    }
  });
  std::vector<std::thread> pushers;
  for (int p = 0; p < kPushers; ++p) {
    pushers.emplace_back([&, p] {
      for (int push = 0; push < kPushesEach; ++push) {
        json records = json::array();
        for (int r = 0; r < kRecordsPerPush; ++r) {
          const std::string id =
              "p" + std::to_string(p) + "_" + std::to_string(push) + "_" + std::to_string(r);
          records.push_back(
              record(id, 1000 + push, "device_" + std::to_string(p), "veri-" + id, "stok_hareketi"));
        }
        if (server.call(device.push(records)).status != 200) ++failedCalls;
      }
      --pushersRunning;
    });
  }
  for (auto& pusher : pushers) pusher.join();
  reader.join();

  EXPECT_EQ(failedCalls.load(), 0);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kPushers * kPushesEach * kRecordsPerPush));
  for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id;
  EXPECT_TRUE(std::is_sorted(cursors.begin(), cursors.end()));
  EXPECT_EQ(cursors.back(), kPushers * kPushesEach * kRecordsPerPush);
}

}  // namespace
}  // namespace plivan::server::test
