/*
 * Converts between LocalDateTime fields, epoch instants and ISO-8601 text. Every constructed value
 * passes validFields, so the year stays in 0..9999 and the text form fits toString's fixed buffer.
 * tryParse moves one shared position through the text with digits and take, then hands the rest to
 * parseZone. A time with a zone is shifted to UTC and then into the system's local zone, while a
 * time without one is taken as local already. Both fromEpochMicroseconds and tryParse end in the
 * checking constructor.
 */
#include "base/time/local_date_time.h"

#include "base/errors.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdio>
#include <ctime>

namespace plivan {

namespace {

// The year bound matches the four-digit field read by tryParse and written by toString.
bool validFields(int year, int month, int day, int hour, int minute, int second, int micro) {
  return year >= 0 && year <= 9999 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24 &&
         minute >= 0 && minute < 60 && second >= 0 && second < 60 && micro >= 0 && micro < 1000000;
}

// Reads exactly `count` ASCII digits at `pos`.
std::optional<int> digits(QStringView text, qsizetype& pos, int count) {
  // Too few characters left fails without moving `pos`; a non-digit fails partway with `pos`
  // unchanged as well.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = text[pos + i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  pos += count;
  return value;
}

// Consumes one expected character; on a mismatch `pos` stays where it was, so optional separators
// can be probed.
bool take(QStringView text, qsizetype& pos, char c) {
  if (pos < text.size() && text[pos] == QLatin1Char(c)) {
    ++pos;
    return true;
  }
  return false;
}

// Zone suffix: nothing, "Z" or ±hh[:]mm / ±hh. False when the rest of the text is not a zone;
// `offsetSeconds` stays empty when there is no zone.
bool parseZone(QStringView text, qsizetype pos, std::optional<int>& offsetSeconds) {
  offsetSeconds.reset();
  if (pos == text.size()) return true;
  if (text.mid(pos) == u"Z" || text.mid(pos) == u"z") {
    offsetSeconds = 0;
    return true;
  }
  const QChar sign = text[pos];
  if (sign != QLatin1Char('+') && sign != QLatin1Char('-')) return false;
  ++pos;
  const auto hours = digits(text, pos, 2);
  if (!hours) return false;
  int minutes = 0;
  // Minutes are optional, and the colon before them too: "+05", "+0530" and "+05:30" all pass, but
  // "+05:" fails. Example: "-03:30" gives -(3*3600 + 30*60) = -12600 seconds.
  if (pos < text.size()) {
    take(text, pos, ':');
    const auto m = digits(text, pos, 2);
    if (!m || pos != text.size()) return false;
    minutes = *m;
  }
  offsetSeconds = (*hours * 3600 + minutes * 60) * (sign == QLatin1Char('-') ? -1 : 1);
  return true;
}

}  // namespace

LocalDateTime::LocalDateTime(int year, int month, int day, int hour, int minute, int second,
                             int microsecond) {
  if (!validFields(year, month, day, hour, minute, second, microsecond)) {
    throw ArgumentError(QStringLiteral("Geçersiz tarih veya saat"));
  }
  year_ = year;
  month_ = month;
  day_ = day;
  hour_ = hour;
  minute_ = minute;
  second_ = second;
  microsecond_ = microsecond;
}

// The local fields come from localtime_r in the process's zone. A local year outside 0..9999 makes
// the constructor throw ArgumentError.
LocalDateTime LocalDateTime::fromEpochMicroseconds(long long micros) {
  // Whole seconds rounded down, so an instant before the epoch keeps a fraction in 0..999999.
  long long seconds = micros / 1000000;
  long long fraction = micros % 1000000;
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&whole, &local);
  return LocalDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec, static_cast<int>(fraction));
}

std::optional<LocalDateTime> LocalDateTime::tryParse(QStringView text) {
  qsizetype pos = 0;
  const auto year = digits(text, pos, 4);
  if (!year || !take(text, pos, '-')) return std::nullopt;
  const auto month = digits(text, pos, 2);
  if (!month || !take(text, pos, '-')) return std::nullopt;
  const auto day = digits(text, pos, 2);
  if (!day) return std::nullopt;
  int hour = 0, minute = 0, second = 0, micro = 0;
  // Without "T" or a space the time stays midnight, and any leftover text must then be a zone, or
  // parsing fails.
  if (pos < text.size() && (text[pos] == QLatin1Char('T') || text[pos] == QLatin1Char(' '))) {
    ++pos;
    const auto h = digits(text, pos, 2);
    if (!h || !take(text, pos, ':')) return std::nullopt;
    const auto m = digits(text, pos, 2);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (take(text, pos, ':')) {
      const auto s = digits(text, pos, 2);
      if (!s) return std::nullopt;
      second = *s;
      if (take(text, pos, '.') || take(text, pos, ',')) {
        // Up to six fraction digits count; further digits are below a microsecond and dropped.
        int count = 0;
        // Only ASCII digits count. A non-ASCII digit ends the fraction and is then rejected by
        // parseZone as an unknown zone.
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
          if (count < 6) micro = micro * 10 + (text[pos].unicode() - '0');
          ++count;
          ++pos;
        }
        if (count == 0) return std::nullopt;
        // Pads to six digits: ".5" reads 5 and becomes 500000 microseconds; ".1234567" keeps
        // 123456.
        for (int i = count; i < 6; ++i) micro *= 10;
      }
    }
  }
  std::optional<int> zone;
  // Fields are checked before the zone is applied, so QDate and QTime below are built only from
  // valid values.
  if (!parseZone(text, pos, zone) || !validFields(*year, *month, *day, hour, minute, second, micro)) {
    return std::nullopt;
  }
  if (!zone) return LocalDateTime(*year, *month, *day, hour, minute, second, micro);
  // Reads the fields as if they were UTC, then undoes the offset: "10:00+02:00" becomes 08:00 UTC
  // before turning local. The microseconds carry over untouched.
  const QDateTime utc(QDate(*year, *month, *day), QTime(hour, minute, second), QTimeZone::utc());
  const QDateTime local = utc.addSecs(-*zone).toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  // Checked again because the shift to local time can leave the year range, as
  // 9999-12-31T23:00-05:00 does.
  if (!validFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), micro))
    return std::nullopt;
  return LocalDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), micro);
}

LocalDateTime LocalDateTime::parse(QStringView text) {
  if (auto parsed = tryParse(text)) return *parsed;
  throw FormatError(QStringLiteral("Geçersiz tarih: %1").arg(text.toString()));
}

// Example: 123456 microseconds gives ".123" followed by "456"; 5000 gives ".005" alone, which
// parses back to the same value.
QString LocalDateTime::toString() const {
  char buffer[40];
  const int millis = microsecond_ / 1000;
  const int rest = microsecond_ % 1000;
  if (rest == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year_, month_, day_, hour_,
                  minute_, second_, millis);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%03d", year_, month_, day_, hour_,
                  minute_, second_, millis, rest);
  }
  return QString::fromLatin1(buffer);
}

}  // namespace plivan
