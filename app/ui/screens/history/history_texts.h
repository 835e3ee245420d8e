#pragma once

#include "base/time/local_date_time.h"
#include "data/models/print_job_entity.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace plivan {

struct HistoryJobSummary;

// One label-and-value row of a job's frozen figures.
struct HistoryDetailRow {
  QString label;
  QString value;
  bool bold = false;
  bool profit = false;  // drawn in the success colour
  friend bool operator==(const HistoryDetailRow&, const HistoryDetailRow&) = default;
};

// The words and numbers the history shows, in one place for the cards, the details and the
// messages, so each text is written once.
class HistoryTexts {
 public:
  static QString dateTime(const LocalDateTime& time);
  // "14.03.2025 10:00 • Prusa MK4 • 2,5 sa • 120 g"
  static QString detailLine(const HistoryJobSummary& job);
  static QString price(double gross);
  // "+25,00 TL Kâr (%21)"
  static QString profitWide(double netProfit, double marginPercent);
  // "+25,00 TL (%21)"
  static QString profitNarrow(double netProfit, double marginPercent);

  static QString detailsTitle(const PrintJobEntity& job);
  // The record line, then the customer and the source file when they are set.
  static QStringList detailsHeader(const PrintJobEntity& job);
  static std::vector<HistoryDetailRow> detailRows(const PrintJobEntity& job);
  // The snapshot's VAT amount with commas read as points; 0 when missing or unreadable.
  static double snapshotVatAmount(const PrintJobEntity& job);

  static QString deletedMessage(const QString& jobName, double returnedGrams);
  static QString deleteNote(const QString& jobName);
  static QString csvFileName(const LocalDateTime& now);
};

}  // namespace plivan
