/*
 * Tests Decimal on plain decimal text: an optional sign, digits with an optional point, and an
 * optional exponent. It covers the shortest text written back, exact arithmetic and comparison
 * across scales, rounding to fixed places, and conversion to a fraction and to the nearest double.
 */
#include "base/money/decimal.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivan {
namespace {

// Leading and trailing zeros are dropped ("00012.3400" → "12.34"), "-0" loses its sign, and
// exponents are written out in full ("1.5E-3" → "0.0015").
TEST(DecimalTest, ParsesPlainTextAndWritesShortestForm) {
  const struct {
    const char* text;
    const char* shortest;
  } cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"12.50", "12.5"},
      {".5", "0.5"},
      {"5.", "5"},
      {"+7", "7"},
      {"-0.001", "-0.001"},
      {"1e3", "1000"},
      {"1.5E-3", "0.0015"},
      {"-2.5e+1", "-25"},
      {"00012.3400", "12.34"},
      {"123456789012345678901234567890.123456789", "123456789012345678901234567890.123456789"},
  };
  for (const auto& c : cases) {
    const auto value = Decimal::tryParse(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->toStdString(), c.shortest) << c.text;
  }
}

// Surrounding spaces, a comma, hex and an exponent without digits are all refused. "1e3" parses
// but "1e5000" does not, so exponents are bounded somewhere between those two.
TEST(DecimalTest, RefusesTextThatIsNotAPlainNumber) {
  for (const char* text : {"", "+", "-", ".", "e5", "1e", "1e+", "1.2.3", "1,5", " 1", "1 ", "abc", "0x10",
                           "1e99999999999", "1e5000"}) {
    EXPECT_FALSE(Decimal::tryParse(text).has_value()) << text;
  }
  // parse throws FormatError for the text that tryParse answers with nothing.
  EXPECT_THROW(Decimal::parse("x"), FormatError);
}

TEST(DecimalTest, ArithmeticIsExactAcrossScales) {
  const Decimal a = Decimal::parse("0.1");
  const Decimal b = Decimal::parse("0.2");
  EXPECT_EQ((a + b).toStdString(), "0.3");
  EXPECT_EQ((a - b).toStdString(), "-0.1");
  EXPECT_EQ((Decimal::parse("1.25") * Decimal::parse("-0.4")).toStdString(), "-0.5");
  // Equality compares value, not scale, so "1.50" equals "1.5".
  EXPECT_EQ(Decimal::parse("1.50"), Decimal::parse("1.5"));
  EXPECT_LT(Decimal::parse("-0.01"), Decimal());
  EXPECT_GT(Decimal::parse("100000.01"), Decimal::fromInteger(100000));
  // percentToRatio divides by 100: 12.5 → 0.125.
  EXPECT_EQ(Decimal::parse("12.5").percentToRatio().toStdString(), "0.125");
}

TEST(DecimalTest, FixedTextRoundsHalfAwayFromZeroWithoutNegativeZero) {
  const struct {
    const char* value;
    int places;
    const char* fixed;
  } cases[] = {
      {"1234.5", 2, "1234.50"}, {"-3.2", 2, "-3.20"}, {"0.005", 2, "0.01"}, {"-0.005", 2, "-0.01"},
      {"-0.004", 2, "0.00"},    {"2.675", 2, "2.68"}, {"0.05", 1, "0.1"},   {"7", 1, "7.0"},
      {"0", 2, "0.00"},         {"-0.04", 1, "0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decimal::parse(c.value).toFixed(c.places), c.fixed) << c.value;
  }
}

TEST(DecimalTest, ConvertsToFractionAndNearestDouble) {
  EXPECT_EQ(Decimal::parse("0.25").toFraction().toString(), "1/4");
  EXPECT_EQ(Decimal::parse("-1.50").toFraction().toString(), "-3/2");
  EXPECT_EQ(Decimal::parse("0.1").toDouble(), 0.1);
  EXPECT_EQ(Decimal::parse("2.675").toDouble(), 2.675);
  // Values beyond the double range become -infinity or 0.0 rather than failing.
  EXPECT_EQ(Decimal::parse("-1e400").toDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Decimal::parse("1e-400").toDouble(), 0.0);
}

}  // namespace
}  // namespace plivan
