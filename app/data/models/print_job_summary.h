#pragma once

#include "base/time/local_date_time.h"

#include <QString>

namespace plivan {

// What a list of saved jobs shows of each: the card columns only, not the frozen snapshot.
struct PrintJobSummary {
  QString id;
  QString jobName;
  QString customerName;
  QString printerName;
  QString sourceFileName;
  LocalDateTime createdAt;
  double printTimeHours = 0.0;
  double totalFilamentGrams = 0.0;
  double sellingPriceGross = 0.0;
  double netProfit = 0.0;
  double profitMarginPercent = 0.0;
};

}  // namespace plivan
