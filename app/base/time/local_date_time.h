#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace plivan {

// A local wall-clock time to the microsecond. The stored text form is
// yyyy-MM-ddTHH:mm:ss.mmm, with three more digits only when the microseconds are not zero;
// that form parses and writes back to the very same text.
class LocalDateTime {
 public:
  LocalDateTime() = default;
  // Fails with ArgumentError when the fields do not make a valid date and time.
  LocalDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int microsecond = 0);

  // The local wall-clock time of an instant given as microseconds since the Unix epoch.
  static LocalDateTime fromEpochMicroseconds(long long micros);
  // ISO-8601: a date, optionally followed by "T" or a space and hh:mm[:ss[.fraction]], and an
  // optional zone ("Z" or ±hh[:mm]); a time with a zone is turned into local time.
  static std::optional<LocalDateTime> tryParse(QStringView text);
  // As tryParse, but fails with a FormatError.
  static LocalDateTime parse(QStringView text);

  QString toString() const;

  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int microsecond() const { return microsecond_; }
  QDate date() const { return QDate(year_, month_, day_); }

  auto operator<=>(const LocalDateTime&) const = default;

 private:
  int year_ = 1970;
  int month_ = 1;
  int day_ = 1;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
  int microsecond_ = 0;
};

}  // namespace plivan
