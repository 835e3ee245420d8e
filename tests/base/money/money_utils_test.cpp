/*
 * Tests MoneyUtils. Values of every AnyValue kind (empty, Decimal, integer, double, text) become
 * Decimal or double. Fractions are rounded half away from zero. Amounts and percentages are
 * written as text with a comma before the decimals and a point between thousands.
 */
#include "base/money/money_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivan {
namespace {

using Any = MoneyUtils::AnyValue;

// Wraps parseDecimal so that each case compares shortest text.
std::string parsed(const Any& value) {
  return MoneyUtils::parseDecimal(value).toStdString();
}

TEST(MoneyUtilsTest, ParseDecimalOfEveryKind) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Any value;
    const char* expected;
  } cases[] = {
      {std::monostate{}, "0"},
      {Decimal::parse("3.25"), "3.25"},
      {42LL, "42"},
      {0.1, "0.1"},  // the shortest text of the double, not its binary expansion
      {1000.0, "1000"},
      {inf, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {QString(), "0"},
      {QStringLiteral("   "), "0"},
      {QStringLiteral("  12,75 "), "12.75"},
      {QStringLiteral("12.5"), "12.5"},
      {QStringLiteral("1 250"), "1250"},
      {QStringLiteral("1.234,56"), "0"},
      {QStringLiteral("abc"), "0"},
      {QStringLiteral("-3,5e2"), "-350"},
      {QStringLiteral("\t7\n"), "7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsed(c.value), c.expected) << c.expected;
  }
}

TEST(MoneyUtilsTest, ParseDoubleFallsBackForWhatIsNotANumber) {
  // The second argument is returned for empty text, a non-number, "inf", NaN and an empty value. "
  // +1 000,25 " reads as 1000.25.
  EXPECT_EQ(MoneyUtils::parseDouble(QString(), 1.5), 1.5);
  EXPECT_EQ(MoneyUtils::parseDouble(QStringLiteral("2,5")), 2.5);
  EXPECT_EQ(MoneyUtils::parseDouble(QStringLiteral(" +1 000,25 ")), 1000.25);
  EXPECT_EQ(MoneyUtils::parseDouble(QStringLiteral("x"), 350), 350);
  EXPECT_EQ(MoneyUtils::parseDouble(QStringLiteral("inf"), 20), 20);
  EXPECT_EQ(MoneyUtils::parseDouble(std::numeric_limits<double>::quiet_NaN(), 100), 100);
  EXPECT_EQ(MoneyUtils::parseDouble(std::monostate{}, 650), 650);
  EXPECT_EQ(MoneyUtils::parseDouble(7LL), 7.0);
  EXPECT_EQ(MoneyUtils::parseDouble(Decimal::parse("0.1")), 0.1);
}

TEST(MoneyUtilsTest, RoundHalfUpAwayFromZero) {
  const struct {
    Fraction value;
    int places;
    const char* expected;
  } cases[] = {
      {Fraction(1, 3), 2, "0.33"},       {Fraction(2, 3), 2, "0.67"},    {Fraction(-2, 3), 1, "-0.7"},
      {Fraction(1, 8), 2, "0.13"},       {Fraction(5, 1000), 2, "0.01"}, {Fraction(-5, 1000), 2, "-0.01"},
      {Fraction(2675, 1000), 2, "2.68"}, {Fraction(49, 10000), 2, "0"},  {Fraction(-4, 1000), 2, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoneyUtils::roundHalfUp(c.value, c.places).toStdString(), c.expected) << c.value.toString();
  }
  // roundDecimal on 10.005 gives 10.01.
  EXPECT_EQ(MoneyUtils::roundDecimal(Decimal::parse("10.005")).toStdString(), "10.01");
}

TEST(MoneyUtilsTest, FormatTLGroupsThousandsWithAPoint) {
  const struct {
    const char* value;
    const char* text;
  } cases[] = {
      {"0", "0,00 TL"},
      {"12.5", "12,50 TL"},
      {"1234567.891", "1.234.567,89 TL"},
      {"-1234.5", "-1.234,50 TL"},
      {"999.999", "1.000,00 TL"},
      {"-0.004", "0,00 TL"},
      {"100000", "100.000,00 TL"},
      {"123", "123,00 TL"},
      {"-999999.995", "-1.000.000,00 TL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoneyUtils::formatTL(Decimal::parse(c.value)), QString::fromUtf8(c.text)) << c.value;
  }
}

TEST(MoneyUtilsTest, FormatNumberRoundsTheExactBinaryValue) {
  const struct {
    Any value;
    int decimals;
    const char* text;
  } cases[] = {
      {1234.5, 2, "1234,50"},
      {0.125, 2, "0,13"},  // an exact binary tie goes away from zero
      {2.675, 2, "2,67"},  // its binary value is below the tie
      {-0.125, 2, "-0,13"},
      {3LL, 0, "3"},
      {2.5, 0, "3"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "0"},
      {std::numeric_limits<double>::infinity(), 1, "0"},
      {QStringLiteral("12,345"), 1, "12,3"},
      {QStringLiteral("abc"), 2, "0,00"},
      {Decimal::parse("7.25"), 1, "7,3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoneyUtils::formatNumber(c.value, c.decimals), QString::fromUtf8(c.text)) << c.text;
  }
  // Called with only a value, the result has two decimals.
  EXPECT_EQ(MoneyUtils::formatNumber(1.0), QStringLiteral("1,00"));
}

TEST(MoneyUtilsTest, FormatPercentPutsTheSignFirst) {
  // The percent sign comes first, followed by one decimal: 33,33 → %33,3 and 0 → %0,0.
  EXPECT_EQ(MoneyUtils::formatPercent(12.5), QStringLiteral("%12,5"));
  EXPECT_EQ(MoneyUtils::formatPercent(0.0), QStringLiteral("%0,0"));
  EXPECT_EQ(MoneyUtils::formatPercent(QStringLiteral("33,33")), QStringLiteral("%33,3"));
}

}  // namespace
}  // namespace plivan
