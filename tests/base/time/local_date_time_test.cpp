/*
 * Tests LocalDateTime text handling. The stored form yyyy-MM-ddTHH:mm:ss has either three or six
 * fraction digits, and other ISO forms are normalised to it. Zoned input is converted to local
 * time. tryParse rejects malformed or impossible text, parse throws FormatError, and the
 * constructor throws ArgumentError. Stored strings sort in time order.
 */
#include "base/time/local_date_time.h"
#include "base/time/system_clock.h"

#include "base/errors.h"

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(LocalDateTimeTest, StoredFormRoundTripsExactly) {
  // A round trip keeps the fraction length as given: three digits stay three, even .000, and six
  // stay six, even .000001.
  const char* texts[] = {
      "2025-03-01T14:05:09.123456", "2025-03-01T14:05:09.123",    "2025-03-01T14:05:09.000",
      "2025-03-01T14:05:09.000001", "2024-02-29T23:59:59.999999", "0001-01-01T00:00:00.100",
  };
  for (const char* text : texts) {
    const QString stored = QString::fromLatin1(text);
    EXPECT_EQ(LocalDateTime::parse(stored).toString(), stored);
  }
}

// A date alone gets midnight, a missing second gets :00 and a space may replace T. One fraction
// digit is padded to milliseconds (.5 gives .500), and 4 to 6 digits give six. A seventh digit is
// cut, not rounded: .1234567 gives .123456, not .123457.
TEST(LocalDateTimeTest, OtherIsoFormsAreNormalised) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2025-03-01", "2025-03-01T00:00:00.000"},
      {"2025-03-01T14:05", "2025-03-01T14:05:00.000"},
      {"2025-03-01 14:05:09", "2025-03-01T14:05:09.000"},
      {"2025-03-01T14:05:09.5", "2025-03-01T14:05:09.500"},
      {"2025-03-01T14:05:09.123400", "2025-03-01T14:05:09.123400"},
      {"2025-03-01T14:05:09.1234567", "2025-03-01T14:05:09.123456"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalDateTime::parse(QString::fromLatin1(c.in)).toString(), QString::fromLatin1(c.out)) << c.in;
  }
}

TEST(LocalDateTimeTest, ZonedTimesBecomeLocalTime) {
  qputenv("TZ", "Europe/Istanbul");  // UTC+3 without daylight saving since 2016
  // tzset makes the C library reread TZ, so the local-time conversion below uses the zone just
  // set.
  tzset();
  // 11:05 UTC becomes 14:05 local and keeps its six fraction digits; the input with an explicit
  // +03:00 offset stays at 14:05 and gets .000.
  EXPECT_EQ(LocalDateTime::parse(u"2025-03-01T11:05:09.123456Z").toString(),
            QStringLiteral("2025-03-01T14:05:09.123456"));
  EXPECT_EQ(LocalDateTime::parse(u"2025-03-01T14:05:09+03:00").toString(),
            QStringLiteral("2025-03-01T14:05:09.000"));
  // Unsetting TZ and rereading it keeps the forced zone from leaking into later tests.
  qunsetenv("TZ");
  tzset();
}

TEST(LocalDateTimeTest, InvalidTextsAreRejected) {
  // Rejected: single-digit month and day, an impossible date, hour 24, minute 60, a dot with no
  // digits, a wrong separator, words, and trailing text.
  const char* texts[] = {"",
                         "2025-3-1",
                         "2025-02-30T10:00:00",
                         "2025-03-01T24:00:00",
                         "2025-03-01T10:60",
                         "2025-03-01T10:00:00.",
                         "2025-03-01X",
                         "yarın",
                         "2025-03-01T10:00:00 extra"};
  for (const char* text : texts) {
    EXPECT_FALSE(LocalDateTime::tryParse(QString::fromLatin1(text))) << text;
  }
  EXPECT_THROW(LocalDateTime::parse(u"yarın"), FormatError);
  // The constructor checks the calendar too: a February 29 in a non-leap year throws.
  EXPECT_THROW(LocalDateTime(2025, 2, 29), ArgumentError);
}

// 09:00:00.999999 sorts before 10:00:00.000 both as values and as text, because the fixed-width,
// zero-padded fields make string order follow time order.
TEST(LocalDateTimeTest, StoredTextsSortLikeTimes) {
  const LocalDateTime a(2025, 3, 1, 9, 0, 0, 999999);
  const LocalDateTime b(2025, 3, 1, 10, 0, 0, 0);
  EXPECT_LT(a, b);
  EXPECT_LT(a.toString(), b.toString());
  // A current system reading may carry six fraction digits, and it must survive a text round trip
  // unchanged.
  const LocalDateTime now = SystemClock().now();
  EXPECT_EQ(LocalDateTime::parse(now.toString()), now);
}

}  // namespace
}  // namespace plivan
