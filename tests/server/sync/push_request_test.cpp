/*
 * Checks readPushRequest on push bodies: which bodies it accepts and how it turns each record's
 * fields into a SyncRecord, and which bodies it refuses with which status and code. Each test is a
 * table of cases run in a loop under SCOPED_TRACE, so a failing row names itself by its label. The
 * first table uses the default SyncLimits. The second shrinks the caps so each one can be checked
 * one byte or one record on either side.
 */
#include "server/sync/push_request.h"

#include <gtest/gtest.h>

namespace plivan::server {
namespace {

// One well-formed record; the first case of the reading test uses it unchanged.
const char* const kRecord =
    R"({"id":"p1","tur":"yazici","guncelleme_zamani":42,"cihaz_id":"device_1","silindi":0,"sifreli_veri":"QUJD"})";

// Wraps a comma-joined run of records in the list the reader expects. body("") is the smallest
// well-formed body, and the byte-cap rows subtract its size.
std::string body(const std::string& records) {
  return R"({"kayitlar":[)" + records + "]}";
}

TEST(PushRequestTest, ReadsRecordsTheWayTheProgramReadsThemBack) {
  struct Case {
    const char* label;
    std::string record;
    std::int64_t changedAt;
    std::string deviceId;
    std::int64_t deleted;
  };
  // Number fields may come as fractions and are truncated toward zero: 42.0 reads as 42, 1.9 as 1
  // and -7.5 as -7. A missing or null cihaz_id reads as an empty string, and a missing or null
  // silindi reads as 0.
  const Case cases[] = {
      {"plain", kRecord, 42, "device_1", 0},
      {"time as 42.0, silindi as 1.9",
       R"({"id":"p1","tur":"yazici","guncelleme_zamani":42.0,"cihaz_id":"d","silindi":1.9,"sifreli_veri":"QUJD"})",
       42, "d", 1},
      {"negative time truncates toward zero",
       R"({"id":"p1","tur":"yazici","guncelleme_zamani":-7.5,"sifreli_veri":"QUJD"})", -7, "", 0},
      {"no cihaz_id, no silindi", R"({"id":"p1","tur":"yazici","guncelleme_zamani":5,"sifreli_veri":"QUJD"})",
       5, "", 0},
      {"null cihaz_id and silindi",
       R"({"id":"p1","tur":"yazici","guncelleme_zamani":5,"cihaz_id":null,"silindi":null,"sifreli_veri":"QUJD"})",
       5, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PushRequest read = readPushRequest(body(c.record), SyncLimits{});
    // This is an ASSERT rather than an EXPECT because std::get below would throw on the error
    // alternative.
    ASSERT_TRUE(std::holds_alternative<std::vector<SyncRecord>>(read));
    const auto& records = std::get<std::vector<SyncRecord>>(read);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, "p1");
    EXPECT_EQ(records[0].type, "yazici");
    EXPECT_EQ(records[0].changedAt, c.changedAt);
    EXPECT_EQ(records[0].deviceId, c.deviceId);
    EXPECT_EQ(records[0].deleted, c.deleted);
    EXPECT_EQ(records[0].ciphertext, "QUJD");
  }
}

TEST(PushRequestTest, RefusesMalformedBodiesAndBodiesOverTheCaps) {
  // With these caps an id may have up to 3 bytes, the data up to 4, a push up to 2 records and the
  // whole body up to 400 bytes. Each limit is inclusive, as the rows on either side show.
  SyncLimits limits;
  limits.maxRecordsPerPush = 2;
  limits.maxCiphertextBytes = 4;
  limits.maxIdBytes = 3;
  limits.maxPushBytes = 400;
  struct Case {
    const char* label;
    std::string body;
    int status;  // 0: accepted
  };
  // A wrong shape or a wrong field type gives 400, and only the caps give 413. A time beyond 64
  // bits (1e19) counts as malformed, not as over a cap. The last two rows pad the list with
  // spaces, which JSON allows, so only the length changes.
  const Case cases[] = {
      {"not JSON", "{kayitlar", 400},
      {"an array", "[]", 400},
      {"no list", "{}", 400},
      {"list is an object", R"({"kayitlar":{}})", 400},
      {"empty list", body(""), 0},
      {"record is a number", body("1"), 400},
      {"missing id", body(R"({"tur":"yazici","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 400},
      {"empty id", body(R"({"id":"","tur":"yazici","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 400},
      {"numeric id", body(R"({"id":1,"tur":"yazici","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 400},
      {"missing tur", body(R"({"id":"p1","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 400},
      {"missing time", body(R"({"id":"p1","tur":"yazici","sifreli_veri":"QUJD"})"), 400},
      {"time as text", body(R"({"id":"p1","tur":"yazici","guncelleme_zamani":"1","sifreli_veri":"QUJD"})"),
       400},
      {"time beyond 64 bits",
       body(R"({"id":"p1","tur":"yazici","guncelleme_zamani":1e19,"sifreli_veri":"QUJD"})"), 400},
      {"silindi as text",
       body(R"({"id":"p1","tur":"yazici","guncelleme_zamani":1,"silindi":"0","sifreli_veri":"QUJD"})"), 400},
      {"cihaz_id as number",
       body(R"({"id":"p1","tur":"yazici","guncelleme_zamani":1,"cihaz_id":3,"sifreli_veri":"QUJD"})"), 400},
      {"missing data", body(R"({"id":"p1","tur":"yazici","guncelleme_zamani":1})"), 400},
      // The caps, one row on each side.
      {"id of 3 bytes", body(R"({"id":"abc","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 0},
      {"id of 4 bytes", body(R"({"id":"abcd","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 413},
      {"data of 4 bytes", body(R"({"id":"a","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"), 0},
      {"data of 5 bytes", body(R"({"id":"a","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJDR"})"), 413},
      {"two records",
       body(R"({"id":"a","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"},)"
            R"({"id":"b","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"),
       0},
      {"three records",
       body(R"({"id":"a","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"},)"
            R"({"id":"b","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"},)"
            R"({"id":"c","tur":"t","guncelleme_zamani":1,"sifreli_veri":"QUJD"})"),
       413},
      {"body of 400 bytes", body(std::string(400 - body("").size(), ' ')), 0},
      {"body of 401 bytes", body(std::string(401 - body("").size(), ' ')), 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PushRequest read = readPushRequest(c.body, limits);
    // A status of 0 marks a row the reader must accept.
    if (c.status == 0) {
      EXPECT_TRUE(std::holds_alternative<std::vector<SyncRecord>>(read));
    } else {
      ASSERT_TRUE(std::holds_alternative<PushRequestError>(read));
      EXPECT_EQ(std::get<PushRequestError>(read).status, c.status);
      // The code follows from the status alone: 413 pairs with istek_cok_buyuk and 400 with
      // gecersiz_istek.
      EXPECT_EQ(std::get<PushRequestError>(read).code,
                c.status == 413 ? "istek_cok_buyuk" : "gecersiz_istek");
    }
  }
}

}  // namespace
}  // namespace plivan::server
