/*
 * Converts loose inputs (absent, Decimal, integer, double or text) into exact Decimal values or
 * doubles, rounds half away from zero, and writes amounts, plain numbers and percentages with a
 * comma as the decimal mark. Both parsers send text through normalizedNumberText first. formatTL
 * rounds through roundDecimal and roundHalfUp and then groups the digits. formatNumber goes
 * through a double and rounds that double's exact binary value, and formatPercent builds on
 * formatNumber. Bad input gives a default Decimal or the caller's fallback instead of an error.
 */
#include "base/money/money_utils.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace plivan {

namespace {

// Merges several lambdas into one visitor for std::visit; the deduction guide below lets
// Overloaded{...} be written without template arguments.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Infinity and NaN give a default Decimal, as does any text that tryParse rejects: shortest
// to_chars output may use exponent form, such as 1e+20.
Decimal decimalOfDouble(double value) {
  if (!std::isfinite(value)) {
    return {};
  }
  // The shortest text that reads back as the same double: 0.1 stays one tenth.
  std::array<char, 64> buffer{};
  // With no format given, to_chars writes the shortest text that reads back as the same double,
  // and 64 characters hold any such text.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return Decimal::tryParse(std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data())))
      .value_or(Decimal());
}

// Accepts only a whole, finite number: "12.5abc" fails because parsing stops at 'a', and "+" alone
// fails because nothing is left after the sign.
std::optional<double> parseDoubleText(const QString& normalized) {
  std::string text = normalized.toStdString();
  std::string_view view(text);
  // from_chars rejects a leading '+', so one is stripped here.
  if (!view.empty() && view.front() == '+') {
    view.remove_prefix(1);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (error != std::errc() || end != view.data() + view.size() || view.empty() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Trims the text, drops every ASCII space and turns commas into dots, so " 1 234,5 " becomes
// "1234.5".
QString MoneyUtils::normalizedNumberText(const QString& text) {
  QString result = text.trimmed();
  result.remove(QLatin1Char(' '));
  result.replace(QLatin1Char(','), QLatin1Char('.'));
  return result;
}

// Text that is empty after normalizing, or that tryParse rejects, gives a default Decimal.
Decimal MoneyUtils::parseDecimal(const AnyValue& value) {
  return std::visit(Overloaded{
                        [](std::monostate) { return Decimal(); },
                        [](const Decimal& d) { return d; },
                        [](long long i) { return Decimal::fromInteger(i); },
                        [](double d) { return decimalOfDouble(d); },
                        [](const QString& s) {
                          const QString normalized = normalizedNumberText(s);
                          if (normalized.isEmpty()) {
                            return Decimal();
                          }
                          return Decimal::tryParse(normalized.toStdString()).value_or(Decimal());
                        },
                    },
                    value);
}

// Only a non-finite double, absent input or unparseable text yield the fallback; integers past
// 2^53 lose precision in the cast.
double MoneyUtils::parseDouble(const AnyValue& value, double fallback) {
  return std::visit(
      Overloaded{
          [&](std::monostate) { return fallback; },
          [&](double d) { return std::isfinite(d) ? d : fallback; },
          [](long long i) { return static_cast<double>(i); },
          [](const Decimal& d) { return d.toDouble(); },
          [&](const QString& s) { return parseDoubleText(normalizedNumberText(s)).value_or(fallback); },
      },
      value);
}

// Computes floor(n·10^places/d + 1/2) as (2n+d)/(2d) on the absolute value, then restores the
// sign. For 1/8 at 2 places, (200+8)/16 = 13 gives 0.13, and -1/8 gives -0.13. Because the zero is
// an integer, a tiny negative value rounds to plain 0.
Decimal MoneyUtils::roundHalfUp(const Fraction& value, int places) {
  const mpz_class& scale = powerOfTen(places);
  const mpz_class numerator = value.value().get_num() * scale;
  const mpz_class& denominator = value.value().get_den();
  mpz_class quotient;
  if (sgn(numerator) >= 0) {
    quotient = (2 * numerator + denominator) / (2 * denominator);
  } else {
    quotient = -((2 * mpz_class(-numerator) + denominator) / (2 * denominator));
  }
  return Decimal(std::move(quotient), places);
}

// Values with at most two decimals keep their own scale, so 5 stays 5 rather than 5.00.
Decimal MoneyUtils::roundDecimal(const Decimal& value) {
  if (value.scale() <= 2) {
    return value;
  }
  return roundHalfUp(value.toFraction(), 2);
}

// For 1234567.891 the fixed text "1234567.89" is grouped into "1.234.567" and written as
// "1.234.567,89 TL". The minus sign is removed before grouping and put back afterwards.
QString MoneyUtils::formatTL(const Decimal& value) {
  const std::string fixed = roundDecimal(value).toFixed(2);
  const bool negative = fixed.front() == '-';
  const size_t point = fixed.find('.');
  const std::string integerPart = fixed.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
  std::string grouped;
  grouped.reserve(integerPart.size() + integerPart.size() / 3);
  for (size_t i = 0; i < integerPart.size(); ++i) {
    // A dot goes before digit i whenever the count of digits left from i on is a multiple of
    // three.
    if (i > 0 && (integerPart.size() - i) % 3 == 0) {
      grouped.push_back('.');
    }
    grouped.push_back(integerPart[i]);
  }
  return QString::fromLatin1((negative ? "-" : "") + grouped + "," + fixed.substr(point + 1) + " TL");
}

// Decimals also go through a double; monostate and text go through parseDouble with 0 as the
// fallback. Because the double's exact value is rounded, 2.675, which is stored slightly below
// 2.675, gives "2,67". The result has no digit grouping.
QString MoneyUtils::formatNumber(const AnyValue& value, int decimals) {
  const double number = std::visit(Overloaded{
                                       [](double d) { return d; },
                                       [](long long i) { return static_cast<double>(i); },
                                       [](const Decimal& d) { return d.toDouble(); },
                                       [&](const auto&) { return parseDouble(value, 0); },
                                   },
                                   value);
  if (!std::isfinite(number)) {
    return QStringLiteral("0");
  }
  QString text =
      QString::fromStdString(roundHalfUp(Fraction::fromDouble(number), decimals).toFixed(decimals));
  text.replace(QLatin1Char('.'), QLatin1Char(','));
  return text;
}

// The percent sign leads and one decimal is kept: 12.5 gives "%12,5".
QString MoneyUtils::formatPercent(const AnyValue& value) {
  return QStringLiteral("%") + formatNumber(value, 1);
}

}  // namespace plivan
