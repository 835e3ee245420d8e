/*
 * Turns the argument list of a period-based command into report options plus leftover arguments,
 * and stops at the first malformed value with an error text. reportPeriodFromName maps the four
 * accepted period names. parseReportArguments walks the list once, consuming one value after each
 * --period, --from or --to, and finally checks that dates come only with the custom period.
 */
#pragma once

#include "core/order/order_report_service.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace plivan::cli {

// The period options shared by `report` and `export`. Unknown options are left in `rest`;
// a malformed option gives an error text.
struct ReportArguments {
  // Fields not named on the command line keep whatever the Options type gives them by default.
  OrderReportService::Options options;
  QStringList rest;
  QString error;
};

inline std::optional<ReportPeriod> reportPeriodFromName(const QString& name) {
  if (name == QStringLiteral("this-month")) return ReportPeriod::thisMonth;
  if (name == QStringLiteral("last-month")) return ReportPeriod::lastMonth;
  if (name == QStringLiteral("this-year")) return ReportPeriod::thisYear;
  if (name == QStringLiteral("custom")) return ReportPeriod::custom;
  return std::nullopt;
}

inline ReportArguments parseReportArguments(const QStringList& arguments) {
  ReportArguments parsed;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    const bool takesValue =
        arg == QStringLiteral("--period") || arg == QStringLiteral("--from") || arg == QStringLiteral("--to");
    if (!takesValue) {
      if (arg == QStringLiteral("--no-archived")) {
        parsed.options.includeArchived = false;
      } else {
        parsed.rest << arg;
      }
      continue;
    }
    // A value-taking option that is the last argument, such as a lone "--period", has nothing to
    // read. Parsing stops here with the error, and the options may be only partly filled.
    if (i + 1 >= arguments.size()) {
      parsed.error = arg + QStringLiteral(" bir değer ister");
      return parsed;
    }
    const QString value = arguments[++i];
    if (arg == QStringLiteral("--period")) {
      const auto period = reportPeriodFromName(value);
      if (!period) {
        parsed.error = QStringLiteral("Bilinmeyen dönem: ") + value;
        return parsed;
      }
      parsed.options.period = *period;
      continue;
    }
    // Both --from and --to arrive here and need an exact yyyy-MM-dd date, so a single-digit month
    // fails. The ternary below picks the matching field by reference, so a repeated option
    // overwrites the earlier date.
    const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
      parsed.error = QStringLiteral("Geçersiz tarih (yyyy-MM-dd): ") + value;
      return parsed;
    }
    (arg == QStringLiteral("--from") ? parsed.options.customStart : parsed.options.customEnd) = date;
  }
  // This runs after the loop, so option order does not matter: "--from X --period custom" passes.
  // It sets the error without returning early, and callers treat any non-empty error as failure.
  if ((parsed.options.customStart || parsed.options.customEnd) &&
      parsed.options.period != ReportPeriod::custom) {
    parsed.error = QStringLiteral("--from ve --to yalnızca --period custom ile kullanılır");
  }
  return parsed;
}

}  // namespace plivan::cli
