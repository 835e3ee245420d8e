/*
 * Drives SyncRoutes end to end through SyncServer over a SQLite file in a temporary folder. It
 * covers opening a vault, pushing records and pulling them back in cursor pages, as well as
 * authorization, the rule that picks between competing versions of a row, deletion and the page
 * byte cap. Every test in the fixture builds its servers on the same file path, so a second
 * SyncServer on that path reads what the first one wrote; the restart test relies on this.
 * Multi-page reads go through pullAll, which moves the cursor the way a device does.
 */
#include "sync_test_support.h"

#include <set>

namespace plivan::server::test {
namespace {

using nlohmann::json;

class SyncRoutesTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_.path() / "server.sqlite"; }

  // Every record of the vault from `after` on, page by page as the program reads them.
  static std::vector<json> pullAll(SyncServer& server, const Device& device, std::int64_t& cursor) {
    std::vector<json> records;
    // Loops until a page reports kalan_var false. The cursor is a reference, so on return it holds
    // the last page's yeni_imlec and the caller can pull on from there.
    for (bool more = true; more;) {
      const ApiResponse answer = server.call(device.pull(cursor));
      EXPECT_EQ(answer.status, 200);
      const json page = bodyOf(answer);
      for (const auto& record : page["kayitlar"]) records.push_back(record);
      cursor = page["yeni_imlec"].get<std::int64_t>();
      more = page["kalan_var"].get<bool>();
    }
    return records;
  }

  TempFolder folder_;
  Device device_{"kasa_0123456789abcdef0123456789abcdef", "dG9rZW4tb2YtdGhlLXZhdWx0"};
};

TEST_F(SyncRoutesTest, OpeningAVaultCreatesItOnceAndRefusesAnotherToken) {
  SyncServer server(file());
  // The first open creates the vault (201). Opening again with the same digest only confirms it
  // (200) and echoes the vault id.
  EXPECT_EQ(server.call(device_.open()).status, 201);
  EXPECT_EQ(server.call(device_.open()).status, 200);
  EXPECT_EQ(bodyOf(server.call(device_.open()))["kasa_id"], device_.vaultId);

  ApiRequest upperCase = device_.open();
  std::string digest = device_.digest();
  // The digest is accepted in upper case too, so the server compares it without regard to hex
  // case.
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upperCase.body = json{{"kasa_id", device_.vaultId}, {"belirtec_ozeti", digest}}.dump();
  EXPECT_EQ(server.call(upperCase).status, 200);

  // A second token for the same vault id gives a different digest. The server refuses it with 403
  // instead of replacing the stored one.
  const Device intruder{device_.vaultId, "another-token"};
  const ApiResponse refused = server.call(intruder.open());
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(bodyOf(refused)["hata"], "yetkisiz");

  struct Case {
    const char* label;
    std::string body;
  };
  // Each body breaks one rule of the open request: kasa_id must be present, nonempty, free of
  // spaces and at most 128 bytes, and belirtec_ozeti must be exactly 64 hex characters. The raw
  // token fails because it is not such a digest.
  const Case malformed[] = {
      {"not JSON", "kasa"},
      {"no kasa_id", json{{"belirtec_ozeti", device_.digest()}}.dump()},
      {"empty kasa_id", json{{"kasa_id", ""}, {"belirtec_ozeti", device_.digest()}}.dump()},
      {"kasa_id with a space", json{{"kasa_id", "kasa 1"}, {"belirtec_ozeti", device_.digest()}}.dump()},
      {"kasa_id of 129 bytes",
       json{{"kasa_id", std::string(129, 'k')}, {"belirtec_ozeti", device_.digest()}}.dump()},
      {"no digest", json{{"kasa_id", "kasa_1"}}.dump()},
      {"short digest", json{{"kasa_id", "kasa_1"}, {"belirtec_ozeti", std::string(63, 'a')}}.dump()},
      {"digest not hex", json{{"kasa_id", "kasa_1"}, {"belirtec_ozeti", std::string(64, 'g')}}.dump()},
      {"the token itself", json{{"kasa_id", "kasa_1"}, {"belirtec_ozeti", device_.token}}.dump()},
  };
  for (const Case& c : malformed) {
    SCOPED_TRACE(c.label);
    ApiRequest request = device_.open();
    request.body = c.body;
    const ApiResponse answer = server.call(request);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(bodyOf(answer)["hata"], "gecersiz_istek");
  }
  ApiRequest longest = device_.open();
  // 128 bytes is the longest id accepted, the other side of the 129-byte row.
  longest.body = json{{"kasa_id", std::string(128, 'k')}, {"belirtec_ozeti", device_.digest()}}.dump();
  EXPECT_EQ(server.call(longest).status, 201);
}

TEST_F(SyncRoutesTest, PushedRecordsComeBackInPagesBehindTheCursorAndOutliveARestart) {
  json pushed = json::array();
  {
    // This server writes and goes out of scope before the second one opens the same file, so the
    // pulls below read only what was kept on disk.
    SyncServer server(file());
    ASSERT_EQ(server.call(device_.open()).status, 201);
    for (int i = 0; i < 250; ++i)
      pushed.push_back(
          record("r" + std::to_string(i), 1000 + i, "device_1", "veri" + std::to_string(i), "gecmis", i % 2));
    const ApiResponse answer = server.call(device_.push(pushed));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(bodyOf(answer)["alinan"], 250);
  }
  SyncServer server(file());
  const json first = bodyOf(server.call(device_.pull(0)));
  EXPECT_EQ(first["kayitlar"].size(), 100u);
  EXPECT_TRUE(first["kalan_var"].get<bool>());
  EXPECT_EQ(first["kayitlar"][0], pushed[0]);  // every field as it was sent, in the program's key order
  // Comparing the dumps as well checks the exact serialized text, not only the value.
  EXPECT_EQ(first["kayitlar"][0].dump(), pushed[0].dump());

  std::int64_t cursor = 0;
  const auto all = pullAll(server, device_, cursor);
  // The pages joined back equal the pushed array, so push order holds across page boundaries.
  EXPECT_EQ(json(all), pushed);  // in the order they were pushed

  // At the end: nothing more, and the cursor stays where it is.
  const json tail = bodyOf(server.call(device_.pull(cursor)));
  EXPECT_TRUE(tail["kayitlar"].empty());
  // The empty tail repeats the cursor it was given, so a device can poll at the end without moving
  // back.
  EXPECT_EQ(tail["yeni_imlec"], cursor);
  EXPECT_FALSE(tail["kalan_var"].get<bool>());

  // A larger page than the program asks for is cut to 100; a missing limit means 100.
  EXPECT_EQ(bodyOf(server.call(device_.pull(0, 1000)))["kayitlar"].size(), 100u);
  ApiRequest noLimit = device_.pull(0);
  noLimit.query.erase("limit");
  EXPECT_EQ(bodyOf(server.call(noLimit))["kayitlar"].size(), 100u);
  // A limit below the cap is honored exactly.
  EXPECT_EQ(bodyOf(server.call(device_.pull(0, 7)))["kayitlar"].size(), 7u);
}

TEST_F(SyncRoutesTest, VaultCallsNeedTheVaultIdAndItsToken) {
  SyncServer server(file());
  ASSERT_EQ(server.call(device_.open()).status, 201);
  // One record is stored before the refused calls, so the final pull can show that none of them
  // changed it.
  ASSERT_EQ(server.call(device_.push(json::array({record("p1", 1)}))).status, 200);

  const Device wrongToken{device_.vaultId, "not-the-token"};
  const Device unknownVault{"kasa_ffff", device_.token};
  struct Case {
    const char* label;
    // Each case rewrites a correct bound request; the lambdas take the request by value and return
    // the changed copy.
    std::function<ApiRequest(const ApiRequest&)> change;
    int status;
    const char* code;
  };
  // Every failure of the headers or the token gives 401 yetkisiz, whether a header is missing or
  // wrong. Only the right token with an unknown vault id gives 404 kasa_yok.
  const Case cases[] = {
      {"right token", [](const ApiRequest& r) { return r; }, 200, nullptr},
      {"no authorization",
       [](ApiRequest r) {
         r.headers.erase("authorization");
         return r;
       },
       401, "yetkisiz"},
      {"no vault id",
       [](ApiRequest r) {
         r.headers.erase("x-kasa-id");
         return r;
       },
       401, "yetkisiz"},
      {"wrong token",
       [&](ApiRequest r) {
         r.headers["authorization"] = "Bearer " + wrongToken.token;
         return r;
       },
       401, "yetkisiz"},
      {"the digest as token",
       [&](ApiRequest r) {
         // Sending the digest in place of the token is refused; only the token itself opens the
         // vault routes.
         r.headers["authorization"] = "Bearer " + device_.digest();
         return r;
       },
       401, "yetkisiz"},
      {"unknown vault",
       [&](ApiRequest r) {
         r.headers["x-kasa-id"] = unknownVault.vaultId;
         return r;
       },
       404, "kasa_yok"},
  };
  for (const Case& c : cases) {
    // Each case runs against both a pull and a push, so both routes must apply the same checks.
    for (const ApiRequest& request : {device_.pull(0), device_.push(json::array({record("p1", 1)}))}) {
      SCOPED_TRACE(std::string(c.label) + " " + request.method);
      const ApiResponse answer = server.call(c.change(request));
      EXPECT_EQ(answer.status, c.status);
      if (c.code != nullptr) {
        EXPECT_EQ(bodyOf(answer)["hata"], c.code);
      }
    }
  }
  // A stranger's push is refused before its body is read.
  ApiRequest strangersPush = wrongToken.push(json::array());
  // This body would give 400 if it were parsed; the 401 shows that authorization is checked before
  // the body is read.
  strangersPush.body = "{not json";
  EXPECT_EQ(server.call(strangersPush).status, 401);
  // Refused calls changed nothing; the deletion is refused the same way.
  EXPECT_EQ(server.call(wrongToken.bound("DELETE", "/v1/kasa")).status, 401);
  // There is still one record: the refused pushes and the refused DELETE left the vault as it was.
  EXPECT_EQ(bodyOf(server.call(device_.pull(0)))["kayitlar"].size(), 1u);
}

TEST_F(SyncRoutesTest, TheVaultKeepsTheNewestVersionOfEachRowByTheDevicesMergeRule) {
  SyncServer server(file());
  ASSERT_EQ(server.call(device_.open()).status, 201);
  ASSERT_EQ(server.call(device_.push(json::array({record("p1", 100, "device_10", "v1")}))).status, 200);
  std::int64_t cursor = 0;
  // The cursor now sits just past p1's first version, so each case's pull shows only what that
  // push added.
  ASSERT_EQ(pullAll(server, device_, cursor).size(), 1u);

  struct Case {
    const char* label;
    json record;
    bool replaces;
  };
  // A newer guncelleme_zamani wins. On equal times the greater cihaz_id wins, compared as text, so
  // "device_2" beats "device_10" while "device_1" loses to it. An exact resend changes nothing.
  const Case cases[] = {
      {"older change", record("p1", 99, "device_9", "old"), false},
      {"the same change sent back", record("p1", 100, "device_10", "v1"), false},
      {"same time, smaller device id (device_1 < device_10)", record("p1", 100, "device_1", "x"), false},
      {"same time, greater device id (device_2 > device_10)", record("p1", 100, "device_2", "v2"), true},
      {"newer change", record("p1", 101, "device_1", "v3"), true},
      {"deleted newer change", record("p1", 102, "device_1", "v4", "yazici", 1), true},
  };
  json expected = record("p1", 100, "device_10", "v1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ApiResponse answer = server.call(device_.push(json::array({c.record})));
    ASSERT_EQ(answer.status, 200);
    // yeni counts the records the push actually stored: 1 for a replacement, 0 when the stored
    // version stays.
    EXPECT_EQ(bodyOf(answer)["yeni"], c.replaces ? 1 : 0);
    const std::int64_t before = cursor;
    const auto fresh = pullAll(server, device_, cursor);
    if (c.replaces) {
      expected = c.record;
      ASSERT_EQ(fresh.size(), 1u);
      EXPECT_EQ(fresh[0], c.record);
      // A replacement gets a new, greater number, which is how a device that had read up to before
      // sees it.
      EXPECT_GT(cursor, before);
    } else {
      EXPECT_TRUE(fresh.empty());
      EXPECT_EQ(cursor, before);
    }
    std::int64_t fromStart = 0;
    // Reading from 0 shows a single row for p1, the current winner, after each case.
    EXPECT_EQ(json(pullAll(server, device_, fromStart)), json::array({expected}));
  }
  // Another table's row with the same id is another record.
  ASSERT_EQ(server.call(device_.push(json::array({record("p1", 1, "device_1", "m", "malzeme")}))).status,
            200);
  std::int64_t fromStart = 0;
  // There are now two rows: p1 of yazici and p1 of malzeme. A record is told apart by its tur
  // together with its id.
  EXPECT_EQ(pullAll(server, device_, fromStart).size(), 2u);
}

TEST_F(SyncRoutesTest, DeletingAVaultRemovesItAndAVaultOpenedAgainNumbersOnPastOldCursors) {
  SyncServer server(file());
  const Device other{"kasa_other", "other-token"};
  ASSERT_EQ(server.call(device_.open()).status, 201);
  ASSERT_EQ(server.call(other.open()).status, 201);
  json many = json::array();
  for (int i = 0; i < 5; ++i) many.push_back(record("r" + std::to_string(i), 10 + i));
  ASSERT_EQ(server.call(device_.push(many)).status, 200);
  ASSERT_EQ(server.call(other.push(json::array({record("o1", 1)}))).status, 200);

  EXPECT_EQ(server.call(device_.bound("DELETE", "/v1/kasa")).status, 200);
  // Deleting again finds no vault and gives 404, and so do a pull and a push to it.
  EXPECT_EQ(server.call(device_.bound("DELETE", "/v1/kasa")).status, 404);
  EXPECT_EQ(server.call(device_.pull(0)).status, 404);
  EXPECT_EQ(server.call(device_.push(many)).status, 404);
  EXPECT_EQ(bodyOf(server.call(other.pull(0)))["kayitlar"].size(), 1u);  // other vaults stay
  std::int64_t left = -1;
  // The table is checked directly through the store, since the routes can no longer reach this
  // vault's rows.
  server.store.transaction([&](SqlSession& session) {
    left =
        session.query("SELECT COUNT(*) FROM sync_records WHERE vault_id = $1", {device_.vaultId})[0].integer(
            0);
  });
  EXPECT_EQ(left, 0);

  // Another device of the vault opens it again (with any token: the old one is gone) and pushes two
  // records; a device that had read the old vault up to 5 gets both.
  const Device again{device_.vaultId, "new-token"};
  // Reopening after deletion accepts a new token's digest and creates the vault afresh (201);
  // after that the old token gets 401.
  ASSERT_EQ(server.call(again.open()).status, 201);
  EXPECT_EQ(server.call(again.open()).status, 200);
  EXPECT_EQ(server.call(device_.pull(0)).status, 401);
  ASSERT_EQ(server.call(again.push(json::array({record("n1", 50), record("n2", 51)}))).status, 200);
  // The old vault had handed out cursors up to 5. Numbering goes on past them, so a device
  // resuming from 5 gets both new records and ends at 7.
  std::int64_t cursor = 5;
  auto records = pullAll(server, again, cursor);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["id"], "n1");
  EXPECT_EQ(cursor, 7);

  // A cursor this store never handed out (a server restored from an older copy) reads from the start.
  cursor = 99;
  // 99 is beyond any cursor this store handed out, so the read starts from the beginning and
  // returns the same two records with cursor 7.
  records = pullAll(server, again, cursor);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(cursor, 7);
}

// A password reset that starts a new vault removes the old one from inside the account's transaction,
// found by the token digest the account holds (in whatever case it was sent).
TEST_F(SyncRoutesTest, AVaultRemovedByItsTokenDigestGoesWithItsRecordsAndOnlyIt) {
  SyncServer server(file());
  const Device other{"kasa_other", "other-token"};
  ASSERT_EQ(server.call(device_.open()).status, 201);
  ASSERT_EQ(server.call(other.open()).status, 201);
  ASSERT_EQ(server.call(device_.push(json::array({record("r1", 1), record("r2", 2)}))).status, 200);
  ASSERT_EQ(server.call(other.push(json::array({record("o1", 1)}))).status, 200);

  std::string upper = device_.digest();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  server.store.transaction([&](SqlSession& session) {
    // removeWithin runs inside the caller's transaction, and the upper-case digest finds the vault
    // all the same.
    SyncVaults::removeWithin(session, upper);
    SyncVaults::removeWithin(session, "");  // the digest a removed vault keeps matches nothing
  });

  EXPECT_EQ(server.call(device_.pull(0)).status, 404);
  std::int64_t left = -1;
  server.store.transaction([&](SqlSession& session) {
    left =
        session.query("SELECT COUNT(*) FROM sync_records WHERE vault_id = $1", {device_.vaultId})[0].integer(
            0);
  });
  // None of the removed vault's records remain, while the other vault keeps its one record.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(bodyOf(server.call(other.pull(0)))["kayitlar"].size(), 1u);
}

TEST_F(SyncRoutesTest, APageStopsGrowingAtItsByteCapButAlwaysHoldsOneRecord) {
  SyncLimits limits;
  // By this sum each 1000-byte record with its envelope takes 1138 bytes, and the cap of 3414
  // bytes holds three of them.
  limits.maxPageBytes = 3 * (1000 + 128 + 2 + 8);  // three records of 1000 bytes with their envelope
  SyncServer server(file(), limits);
  ASSERT_EQ(server.call(device_.open()).status, 201);
  json records = json::array();
  for (int i = 0; i < 7; ++i)
    records.push_back(record("r" + std::to_string(i), i, "device_1", std::string(1000, 'A')));
  // This record is twice the whole cap, yet it still goes out on a page of its own, so one
  // oversized record does not stall a reader.
  records.push_back(record("big", 100, "device_1", std::string(limits.maxPageBytes * 2, 'B')));
  ASSERT_EQ(server.call(device_.push(records)).status, 200);

  std::vector<std::size_t> sizes;
  std::int64_t cursor = 0;
  for (bool more = true; more;) {
    const json page = bodyOf(server.call(device_.pull(cursor)));
    sizes.push_back(page["kayitlar"].size());
    cursor = page["yeni_imlec"];
    more = page["kalan_var"];
  }
  // The seven small records fill pages of 3, 3 and 1. The big record gets the fourth page alone,
  // since it would overflow any page it shared.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 1, 1}));
}

TEST_F(SyncRoutesTest, RefusesMalformedQueriesAndOtherMethods) {
  SyncServer server(file());
  ASSERT_EQ(server.call(device_.open()).status, 201);
  struct Case {
    const char* label;
    std::map<std::string, std::string> query;
    int status;
  };
  // sonra must be a whole number of 0 or more, and limit a whole number of at least 1. Empty,
  // negative, fractional or non-numeric values give 400.
  const Case cases[] = {
      {"sonra 0", {{"sonra", "0"}}, 200},      {"sonra -1", {{"sonra", "-1"}}, 400},
      {"sonra text", {{"sonra", "abc"}}, 400}, {"sonra 1.5", {{"sonra", "1.5"}}, 400},
      {"limit 1", {{"limit", "1"}}, 200},      {"limit 0", {{"limit", "0"}}, 400},
      {"limit empty", {{"limit", ""}}, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ApiRequest request = device_.pull(0);
    request.query = c.query;
    EXPECT_EQ(server.call(request).status, c.status);
  }
  // A known path with a method it does not serve gives 405.
  EXPECT_EQ(server.call(device_.bound("GET", "/v1/kasa")).status, 405);
  EXPECT_EQ(server.call(device_.bound("POST", "/v1/kayitlar")).status, 405);
  EXPECT_EQ(server.call(device_.bound("PUT", "/v1/degisiklikler")).status, 405);
  // A path outside the sync routes gets no answer at all, leaving it to other routes;
  // SyncServer::call would turn that into 404.
  EXPECT_FALSE(server.routes.handle(device_.bound("GET", "/v1/hesap/durum")).has_value());

  ApiRequest bad = device_.push(json::array());
  // A record with only an id fails the reader, and the route passes on its 400 gecersiz_istek.
  bad.body = R"({"kayitlar":[{"id":"p1"}]})";
  const ApiResponse answer = server.call(bad);
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(bodyOf(answer)["hata"], "gecersiz_istek");
}

}  // namespace
}  // namespace plivan::server::test
