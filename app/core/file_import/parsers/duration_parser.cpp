/*
 * Turns slicer duration texts into whole seconds and hours. It tries, in order, a Cura-style
 * seconds match, a plain integer, a colon form, and then day, hour, minute and second parts; the
 * first form that applies decides. Every count is bounded by kMaxSeconds before it is multiplied,
 * which keeps every sum in range.
 */
#include "core/file_import/parsers/duration_parser.h"

#include "core/file_import/parsers/slicer_regex_patterns.h"

#include <QRegularExpressionMatch>

namespace plivan {

namespace {

// Nothing above a million years of printing is a real estimate; it also keeps every sum in range.
constexpr long long kMaxSeconds = 31'536'000'000'000LL;

// Rejects non-numbers and any count above kMaxSeconds; callers rely on this bound before
// multiplying.
std::optional<long long> readCount(QStringView digits) {
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok);
  if (!ok || value > static_cast<qulonglong>(kMaxSeconds)) return std::nullopt;
  return static_cast<long long>(value);
}

std::optional<ParsedDuration> ofSeconds(std::optional<long long> seconds) {
  if (!seconds || *seconds > kMaxSeconds) return std::nullopt;
  return ParsedDuration::fromSeconds(*seconds);
}

// Accepts an optional leading '+' followed only by ASCII digits. "+" alone and "12.5" are not
// plain integers.
bool isPlainInteger(const QString& text) {
  qsizetype i = (text.startsWith(QLatin1Char('+'))) ? 1 : 0;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!text.at(i).isDigit() || text.at(i).unicode() > 0x7f) return false;
  }
  return true;
}

// Each part counts its first match only; 0 when absent, nothing when a number is out of range.
bool addPart(const QString& text, const QRegularExpression& re, long long unit, long long& total,
             bool& matched) {
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return true;
  matched = true;
  const auto value = readCount(m.capturedView(1));
  if (!value || *value > kMaxSeconds / unit) return false;
  total += *value * unit;
  return total <= kMaxSeconds;
}

}  // namespace

ParsedDuration ParsedDuration::fromSeconds(long long seconds) {
  // seconds / 3600 = seconds * 25 / 9 ten-thousandths: exact when 9 divides, cut otherwise.
  const mpz_class tenThousandths = mpz_class(bigInteger(seconds) * 25) / 9;
  return ParsedDuration{seconds, Decimal(tenThousandths, 4)};
}

std::optional<ParsedDuration> DurationParser::parse(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;

  const QRegularExpressionMatch cura = SlicerRegexPatterns::curaTimeSeconds().match(trimmed);
  if (cura.hasMatch()) {
    if (auto seconds = readCount(cura.capturedView(1))) return ofSeconds(seconds);
  }
  // A plain "0" is accepted here as zero seconds, while the part form below needs a positive
  // total.
  if (isPlainInteger(trimmed)) {
    if (auto seconds = readCount(trimmed)) return ofSeconds(seconds);
  }
  const QRegularExpressionMatch colon = SlicerRegexPatterns::durationColonFormat().match(trimmed);
  if (colon.hasMatch()) {
    const auto first = readCount(colon.capturedView(1));
    const auto second = readCount(colon.capturedView(2));
    if (!first || !second) return std::nullopt;
    // Three groups are read as hours, minutes and seconds; two as minutes and seconds. "01:30:00"
    // gives 3600 + 1800 = 5400 s, and "90:30" gives 90 × 60 + 30 = 5430 s.
    if (colon.lastCapturedIndex() >= 3 && colon.capturedLength(3) > 0) {
      const auto third = readCount(colon.capturedView(3));
      if (*first > kMaxSeconds / 3600) return std::nullopt;
      return ofSeconds(*first * 3600 + *second * 60 + third.value_or(0));
    }
    if (*first > kMaxSeconds / 60) return std::nullopt;
    return ofSeconds(*first * 60 + *second);
  }

  long long total = 0;
  bool matched = false;
  // Each unit's first match is added in turn. One day, two hours, three minutes and four seconds
  // give 86400 + 7200 + 180 + 4 = 93784 s. A part that is out of range makes the whole text
  // unreadable.
  if (!addPart(trimmed, SlicerRegexPatterns::durationDays(), 86400, total, matched) ||
      !addPart(trimmed, SlicerRegexPatterns::durationHours(), 3600, total, matched) ||
      !addPart(trimmed, SlicerRegexPatterns::durationMinutes(), 60, total, matched) ||
      !addPart(trimmed, SlicerRegexPatterns::durationSeconds(), 1, total, matched)) {
    return std::nullopt;
  }
  if (matched && total > 0) return ParsedDuration::fromSeconds(total);
  return std::nullopt;
}

}  // namespace plivan
