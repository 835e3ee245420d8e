// The server when its SQLite file cannot grow any more (the disk is full): writes answer 503 without
// details, nothing already stored is lost or changed, and once there is room again the same requests
// succeed and the vaults number on without skipping a record.

#include "server/account/account_routes.h"
#include "server/account/mailer.h"
#include "server/http/http_front.h"
#include "server/storage/server_clock.h"
#include "server/storage/sqlite_store.h"
#include "server/sync/sync_routes.h"
#include "server/sync/sync_vaults.h"
#include "server_test_support.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>
#include <vector>

namespace plivan::server {
namespace {

using nlohmann::json;

// The front's log, read by the test while the front's workers may still write a line.
class SharedLog final : public std::streambuf {
 public:
  // Returns a copy taken under the lock, so the test sees a consistent snapshot while worker
  // threads may still be appending.
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 protected:
  // No put area is ever set, so every character written reaches this method or xsputn and is
  // appended under the lock; EOF is reported as success and writes nothing.
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    std::lock_guard lock(mutex_);
    text_.push_back(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    std::lock_guard lock(mutex_);
    text_.append(data, static_cast<std::size_t>(size));
    return size;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

class CountingMailer final : public Mailer {
 public:
  // Counts mails per recipient under a lock, since the front's four worker threads may send at the
  // same time.
  void send(const MailMessage& message) override {
    std::lock_guard lock(mutex_);
    ++sent_[message.to];
  }
  int sentTo(const std::string& to) {
    std::lock_guard lock(mutex_);
    // operator[] creates a zero entry for an unknown address, so an address that was never mailed
    // reads 0.
    return sent_[to];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> sent_;
};

// The sync and account services over one SQLite file behind the HTTP front on loopback.
class Server {
 public:
  // Members are built in declaration order, each on the one before: store_, vaults_, sync_,
  // account_. The account options use the minimal hash limits and a per-address registration rule
  // of 100'000 per AccountRateRules::kMinute, so the many registrations below from one loopback
  // address are not refused for their rate; the account log is discarded.
  Server(const std::filesystem::path& file, const ServerClock& clock, std::shared_ptr<Mailer> mailer)
      : store_(file), vaults_(store_, clock), sync_(vaults_), account_(store_, clock, std::move(mailer), [] {
          AccountOptions options;
          options.hashLimits = LoginHashLimits::minimal();
          options.rates.registerPerAddress = {100'000, AccountRateRules::kMinute};
          options.log = [](const std::string&) {
          };
          return options;
        }()) {
    HttpFrontOptions options;
    // Port 0 leaves the choice of port to bind(), whose result is kept in port_ for clients.
    options.port = 0;
    options.threads = 4;
    options.log = &log_;
    front_ = std::make_unique<HttpFront>(std::vector<ApiRoutes*>{&sync_, &account_}, options);
    port_ = front_->bind();
    // run() blocks on its own thread. The destructor stops and joins it before the members are
    // destroyed in reverse order, so the front goes away before the routes and the store it uses.
    thread_ = std::thread([this] { front_->run(); });
  }
  ~Server() {
    front_->stop();
    thread_.join();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  SqliteStore& store() { return store_; }
  std::string log() { return logBuffer_.text(); }

  // Lets the file grow by `pages` more pages only, on the server's own connection.
  void leaveRoomFor(std::int64_t pages) {
    store_.transaction([&](SqlSession& session) {
      // page_count is the file's current size in pages; the limit becomes that plus `pages`. For
      // example, 30 pages used with leaveRoomFor(12) gives a limit of 42, and any write needing a
      // 43rd page fails as "database or disk is full".
      const std::int64_t used = session.query("PRAGMA page_count").front().integer(0);
      session.executeScript("PRAGMA max_page_count = " + std::to_string(used + pages));
    });
  }
  void freeSpace() {
    // Raises the page limit far beyond anything the tests write. max_page_count belongs to this
    // connection only, so a freshly opened store starts without the earlier limit.
    store_.transaction(
        [](SqlSession& session) { session.executeScript("PRAGMA max_page_count = 1073741823"); });
  }

 private:
  SqliteStore store_;
  SyncVaults vaults_;
  SyncRoutes sync_;
  AccountRoutes account_;
  SharedLog logBuffer_;
  std::ostream log_{&logBuffer_};
  std::unique_ptr<HttpFront> front_;
  int port_ = 0;
  std::thread thread_;
};

struct Device {
  std::string vaultId;
  std::string token;
  httplib::Headers headers() const { return {{"Authorization", "Bearer " + token}, {"X-Kasa-Id", vaultId}}; }
};

// A record as the vault keeps it: what a read back must return unchanged.
struct Stored {
  std::int64_t changedAt = 0;
  std::string ciphertext;
  bool operator==(const Stored&) const = default;
};

// Every record of a vault, read one per page so each page's cursor is that record's number.
struct VaultContents {
  std::map<std::string, Stored> records;
  std::vector<std::int64_t> numbers;
};

// Reads from `after` with limit=1 until the server clears the page's remaining-records flag. A
// failed page records a test failure and returns what was read so far.
VaultContents readVault(httplib::Client& client, const Device& device, std::int64_t after = 0) {
  VaultContents contents;
  std::int64_t cursor = after;
  for (bool more = true; more;) {
    const auto page = client.Get(("/v1/degisiklikler?sonra=" + std::to_string(cursor) + "&limit=1").c_str(),
                                 device.headers());
    if (!page || page->status != 200) {
      ADD_FAILURE() << "pull failed: " << (page ? page->body : httplib::to_string(page.error()));
      return contents;
    }
    const json answer = json::parse(page->body);
    for (const json& record : answer["kayitlar"]) {
      const auto id = record["id"].get<std::string>();
      // A record that came back on two pages would mean the cursor did not advance past it.
      EXPECT_FALSE(contents.records.contains(id)) << "read twice: " << id;
      contents.records[id] = {record["guncelleme_zamani"].get<std::int64_t>(),
                              record["sifreli_veri"].get<std::string>()};
      contents.numbers.push_back(answer["yeni_imlec"].get<std::int64_t>());
    }
    // The cursor moves to the page's new cursor, so the next page starts after the record just
    // read.
    cursor = answer["yeni_imlec"].get<std::int64_t>();
    more = answer["kalan_var"].get<bool>();
  }
  return contents;
}

// One round of a device: eight new records about 1.5 KB each and a newer version of "surekli",
// which every round changes.
json pushBody(int round, std::map<std::string, Stored>& records) {
  // `records` gets exactly what is pushed, and the caller merges it only when the push returns
  // 200.
  json list = json::array();
  auto add = [&](const std::string& id, std::int64_t changedAt, const std::string& data) {
    list.push_back(json{{"id", id},
                        {"tur", "stok_hareketi"},
                        {"guncelleme_zamani", changedAt},
                        {"cihaz_id", "cihaz_1"},
                        {"silindi", 0},
                        {"sifreli_veri", data}});
    records[id] = {changedAt, data};
  };
  for (int r = 0; r < 8; ++r) {
    const std::string id = "t" + std::to_string(round) + "_" + std::to_string(r);
    // Ids are unique per round; the data is 1500 copies of one letter picked by (round + r) % 26,
    // so round 3 with r = 2 gives 'F'. changedAt is 1000 + round, so each round's "surekli" is
    // newer than the one before.
    add(id, 1'000 + round, std::string(1500, static_cast<char>('A' + (round + r) % 26)));
  }
  add("surekli", 1'000 + round, "surum" + std::to_string(round));
  return json{{"kayitlar", list}};
}

// The values of one account, each its own, in the forms the program sends.
json registration(int index) {
  // Pads index * 16 + salt to `width` hex digits. Index 2 with salt 3 gives 0x23, written as 62
  // zeros followed by "23". Salts 1 to 3 keep one account's three values apart, and the factor of
  // 16 keeps different accounts apart; 72 bytes hold 64 digits plus the terminator.
  auto hex = [index](int width, int salt) {
    char text[72];
    std::snprintf(text, sizeof text, "%0*x", width, index * 16 + salt);
    return std::string(text);
  };
  return json{{"eposta", "atolye" + std::to_string(index) + "@example.com"},
              {"giris_gizlisi", hex(64, 1)},
              {"kasa_id", "kasa_" + hex(32, 2)},
              {"sarili_anahtar", json{{"v", 1}, {"iv", "aXY="}, {"ct", "Y3Q="}, {"mac", "bWFj"}}.dump()},
              {"kasa_belirtec_ozeti", hex(64, 3)},
              {"cihaz_adi", "Plivan İstemcisi"}};
}

// The answer must be 503 with a JSON content type and a body that is an object of exactly two
// members, its "hata" set to "sunucu_hatasi". An ASSERT that fails here returns from this helper
// only, not from the calling test.
void expectBareStoreFailure(const httplib::Result& answer) {
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 503);
  EXPECT_NE(answer->get_header_value("Content-Type").find("application/json"), std::string::npos);
  const json body = json::parse(answer->body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << answer->body;
  EXPECT_EQ(body.size(), 2u) << answer->body;
  EXPECT_EQ(body.value("hata", ""), "sunucu_hatasi");
  // The store's own words (file, "database or disk is full", SQL) stay in the operator's log.
  for (const char* detail : {"full", "disk", "sqlite", "SQL", "database"})
    EXPECT_EQ(answer->body.find(detail), std::string::npos) << detail;
}

// SQLite ends the whole transaction itself when a write finds the disk full. Work that caught that
// failure and went on must not have its later statements committed one by one behind its back.
TEST(StoreFull, WorkThatCarriesOnAfterTheDiskFilledLeavesNothingBehind) {
  test::ScratchFolder folder;
  SqliteStore store(folder.path() / "plivan-server.sqlite");
  store.migrate("test", {{1, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)",
                          "CREATE TABLE notes (id BIGINT PRIMARY KEY, text TEXT NOT NULL)"}});
  store.transaction([](SqlSession& session) { session.execute("INSERT INTO notes (text) VALUES ('kept')"); });
  // Only two pages more are allowed, far less than the 100 rows of 3000 bytes below need, so the
  // loop surely hits the limit.
  store.transaction([](SqlSession& session) {
    const std::int64_t used = session.query("PRAGMA page_count").front().integer(0);
    session.executeScript("PRAGMA max_page_count = " + std::to_string(used + 2));
  });

  bool filled = false;
  EXPECT_THROW(store.transaction([&](SqlSession& session) {
    session.execute("INSERT INTO notes (text) VALUES ('before the disk filled')");
    // The disk-full SqlError is caught here and the work carries on with one more insert. The
    // whole transaction must still throw SqlError and keep none of its rows.
    try {
      for (int i = 0; i < 100; ++i)
        session.execute("INSERT INTO notes (text) VALUES ($1)", {std::string(3000, 'x')});
    } catch (const SqlError&) {
      filled = true;
    }
    session.execute("INSERT INTO notes (text) VALUES ('after the disk filled')");
  }),
               SqlError);
  EXPECT_TRUE(filled);

  // The limit is raised before reading, so this check does not depend on room being left.
  store.transaction([](SqlSession& session) { session.executeScript("PRAGMA max_page_count = 1073741823"); });
  std::vector<std::string> notes;
  store.transaction([&](SqlSession& session) {
    for (const SqlRow& row : session.query("SELECT text FROM notes ORDER BY id"))
      notes.push_back(row.text(0));
  });
  // Only the row committed before the limit remains; the rows written before and after the failure
  // are both gone.
  EXPECT_EQ(notes, std::vector<std::string>{"kept"});
  // The store goes on as before.
  store.transaction([](SqlSession& session) { session.execute("INSERT INTO notes (text) VALUES ('next')"); });
  // After one more committed insert the count is exactly one higher, so the store accepts writes
  // again.
  EXPECT_EQ(notes.size() + 1, [&] {
    std::size_t count = 0;
    store.transaction([&](SqlSession& session) {
      count = static_cast<std::size_t>(session.query("SELECT COUNT(*) FROM notes")[0].integer(0));
    });
    return count;
  }());
}

enum class Freed { limitRaised, serverReopened };

class StoreFullTest : public ::testing::TestWithParam<Freed> {};

TEST_P(StoreFullTest, WritesAnswer503KeepEverythingAndSucceedOnceThereIsRoom) {
  test::ScratchFolder folder;
  const auto file = folder.path() / "plivan-server.sqlite";
  ManualServerClock clock;
  auto mailer = std::make_shared<CountingMailer>();
  // Both server and client are held through pointers so the reopening case can destroy them and
  // build new ones over the same file; the new server gets a new port.
  auto server = std::make_unique<Server>(file, clock, mailer);
  auto client = std::make_unique<httplib::Client>("127.0.0.1", server->port());

  const std::vector<Device> devices{{"kasa_dolu_1", "belirtec-bir"}, {"kasa_dolu_2", "belirtec-iki"}};
  std::vector<std::map<std::string, Stored>> expected(devices.size());
  // Each vault is opened with the digest of its device's token, which the pushes then present as a
  // bearer token.
  for (const Device& device : devices) {
    const auto opened = client->Post(
        "/v1/kasa",
        json{{"kasa_id", device.vaultId}, {"belirtec_ozeti", SyncRoutes::tokenDigest(device.token)}}.dump(),
        "application/json");
    ASSERT_TRUE(opened && opened->status == 201);
  }

  // The devices take turns pushing until the file has no room left.
  server->leaveRoomFor(12);
  int round = 0;
  std::size_t fullDevice = 0;
  std::string refusedPush;
  std::map<std::string, Stored> refusedRecords;
  int stored = 0;
  for (; round < 200 && refusedPush.empty(); ++round) {
    const std::size_t d = static_cast<std::size_t>(round) % devices.size();
    std::map<std::string, Stored> records;
    const std::string body = pushBody(round, records).dump();
    const auto pushed = client->Put("/v1/kayitlar", devices[d].headers(), body, "application/json");
    ASSERT_TRUE(pushed);
    // Merging overwrites the device's earlier "surekli" with the newer version, matching what a
    // read should return.
    if (pushed->status == 200) {
      for (auto& [id, record] : records) expected[d][id] = record;
      ++stored;
      continue;
    }
    SCOPED_TRACE("the push that found the disk full");
    expectBareStoreFailure(pushed);
    fullDevice = d;
    refusedPush = body;
    // The refused body and its records are kept so the very same push can be sent again once there
    // is room.
    refusedRecords = records;
  }
  ASSERT_FALSE(refusedPush.empty()) << "the file never filled up";
  // The loop stops at the first refusal, so stored >= 2 means rounds 0 and 1 both succeeded, one
  // for each device.
  EXPECT_GE(stored, 2) << "the limit left no room for any push";

  // An account registered while the disk is full: 503, and nothing of it stays.
  int accounts = 0;
  json refusedAccount;
  // Registrations continue until one is refused, up to 300; registration(i) gives each attempt its
  // own values, so no success is a duplicate of an earlier one.
  for (int i = 0; i < 300 && refusedAccount.is_null(); ++i) {
    const auto registered = client->Post("/v1/hesap/kayit", registration(i).dump(), "application/json");
    ASSERT_TRUE(registered);
    if (registered->status == 201) {
      ++accounts;
      continue;
    }
    SCOPED_TRACE("the registration that found the disk full");
    expectBareStoreFailure(registered);
    refusedAccount = registration(i);
  }
  ASSERT_FALSE(refusedAccount.is_null()) << "the file never filled up";
  const std::string refusedEmail = refusedAccount["eposta"];
  EXPECT_EQ(mailer->sentTo(refusedEmail), 0);
  const auto refusedLogin = client->Post("/v1/hesap/giris",
                                         json{{"eposta", refusedEmail},
                                              {"giris_gizlisi", refusedAccount["giris_gizlisi"]},
                                              {"cihaz_adi", "Plivan"}}
                                             .dump(),
                                         "application/json");
  ASSERT_TRUE(refusedLogin);
  // Logging in with the refused credentials must not succeed.
  EXPECT_NE(refusedLogin->status, 200) << "a refused registration left an account behind";
  // Reading directly through the server's store, which needs no room: no row has the refused
  // address, the number of accounts equals the successes, and no session or code points at a
  // missing account.
  server->store().transaction([&](SqlSession& session) {
    EXPECT_EQ(session.query("SELECT COUNT(*) FROM accounts WHERE email = $1", {refusedEmail})[0].integer(0),
              0);
    EXPECT_EQ(session.query("SELECT COUNT(*) FROM accounts")[0].integer(0), accounts);
    EXPECT_EQ(session
                  .query("SELECT COUNT(*) FROM account_sessions WHERE account_id NOT IN (SELECT id FROM "
                         "accounts)")[0]
                  .integer(0),
              0);
    EXPECT_EQ(session
                  .query("SELECT COUNT(*) FROM account_codes WHERE account_id NOT IN (SELECT id FROM "
                         "accounts)")[0]
                  .integer(0),
              0);
  });

  // Reading needs no room: every vault comes back whole and unchanged while the disk is full.
  std::vector<std::int64_t> lastNumber(devices.size());
  for (std::size_t d = 0; d < devices.size(); ++d) {
    SCOPED_TRACE(devices[d].vaultId);
    const VaultContents contents = readVault(*client, devices[d]);
    EXPECT_EQ(contents.records, expected[d]);
    // adjacent_find with greater_equal finds the first pair that does not rise, so returning end
    // means the numbers strictly increase.
    EXPECT_EQ(std::adjacent_find(contents.numbers.begin(), contents.numbers.end(), std::greater_equal<>()),
              contents.numbers.end());
    // The cursor of the vault's last record, or 0 for an empty vault; the retry is checked against
    // it.
    lastNumber[d] = contents.numbers.empty() ? 0 : contents.numbers.back();
  }
  EXPECT_NE(server->log().find("database or disk is full"), std::string::npos)
      << "the operator's log names the reason";

  // Room comes back either by raising the limit on the running server's connection or by
  // rebuilding the server, whose new connection starts without the limit.
  if (GetParam() == Freed::limitRaised) {
    server->freeSpace();
  } else {
    client.reset();
    server.reset();
    server = std::make_unique<Server>(file, clock, mailer);
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  // The same push again: every record is taken, numbered straight on from the vault's last number.
  const Device& device = devices[fullDevice];
  const auto retried = client->Put("/v1/kayitlar", device.headers(), refusedPush, "application/json");
  ASSERT_TRUE(retried);
  ASSERT_EQ(retried->status, 200) << retried->body;
  // All nine records in the refused push count as new: eight fresh ids plus the newer "surekli".
  EXPECT_EQ(json::parse(retried->body)["yeni"], refusedRecords.size());
  const VaultContents fresh = readVault(*client, device, lastNumber[fullDevice]);
  EXPECT_EQ(fresh.records, refusedRecords);
  std::vector<std::int64_t> straightOn;
  for (std::size_t i = 1; i <= refusedRecords.size(); ++i)
    straightOn.push_back(lastNumber[fullDevice] + static_cast<std::int64_t>(i));
  // With lastNumber 40 the nine records must read back as 41 to 49, showing the refused push used
  // up no numbers.
  EXPECT_EQ(fresh.numbers, straightOn);
  for (auto& [id, record] : refusedRecords) expected[fullDevice][id] = record;

  // The same registration again is a new account, not "already in use".
  const auto registered = client->Post("/v1/hesap/kayit", refusedAccount.dump(), "application/json");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->status, 201) << registered->body;
  EXPECT_EQ(mailer->sentTo(refusedEmail), 1);
  const auto login = client->Post("/v1/hesap/giris",
                                  json{{"eposta", refusedEmail},
                                       {"giris_gizlisi", refusedAccount["giris_gizlisi"]},
                                       {"cihaz_adi", "Plivan"}}
                                      .dump(),
                                  "application/json");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200) << login->body;

  // A final full read compares every vault with all that was ever stored in it, including the
  // retried records.
  for (std::size_t d = 0; d < devices.size(); ++d) {
    SCOPED_TRACE(devices[d].vaultId);
    EXPECT_EQ(readVault(*client, devices[d]).records, expected[d]);
  }
}

INSTANTIATE_TEST_SUITE_P(Freed, StoreFullTest, ::testing::Values(Freed::limitRaised, Freed::serverReopened),
                         [](const ::testing::TestParamInfo<Freed>& param) {
                           // Gives each instance a readable name suffix instead of the parameter's
                           // index.
                           return param.param == Freed::limitRaised ? "LimitRaised" : "ServerReopened";
                         });

}  // namespace
}  // namespace plivan::server
