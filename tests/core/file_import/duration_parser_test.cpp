/*
 * Tests DurationParser::parse on a table of written durations, checking the seconds and the hours
 * text of each accepted form and that every other form yields no value.
 */
#include "core/file_import/parsers/duration_parser.h"

#include <gtest/gtest.h>

namespace plivan {
namespace {

struct DurationCase {
  const char* text;
  long long seconds;  // -1: nothing
  const char* hours;
};

TEST(DurationParserTest, ReadsEveryWrittenForm) {
  // A bare 0 is accepted while 0s is refused. Milliseconds, negatives, 1:5 and values too large to
  // hold are refused. Hours are rounded to four decimals without trailing zeros; for example,
  // 93784 / 3600 = 26.05111 gives 26.0511.
  const DurationCase cases[] = {
      {"1d 2h 3m 4s", 93784, "26.0511"},
      {"90:30", 5430, "1.5083"},
      {"01:30:00", 5400, "1.5"},
      {"0s", -1, ""},
      {"0", 0, "0"},
      {"12 mins", 720, "0.2"},
      {"250ms", -1, ""},
      {"6325", 6325, "1.7569"},
      {";TIME:3600", 3600, "1"},
      {"  3m 41s ", 221, "0.0613"},
      {"1h 5m 3s", 3903, "1.0841"},
      {"", -1, ""},
      {"   ", -1, ""},
      {"soon", -1, ""},
      {"-5", -1, ""},
      {"1:5", -1, ""},
      {"99999999999999999999999", -1, ""},
      {"99999999999999999999d", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = DurationParser::parse(QString::fromUtf8(c.text));
    if (c.seconds < 0) {
      EXPECT_FALSE(parsed.has_value());
      continue;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->seconds, c.seconds);
    EXPECT_EQ(parsed->hours.toStdString(), c.hours);
  }
}

}  // namespace
}  // namespace plivan
