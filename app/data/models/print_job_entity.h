#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

// One priced job, frozen at save time: the summary columns hold the unrounded figures, the two
// snapshot texts the full inputs and the rounded results.
struct PrintJobEntity {
  QString id;
  QString jobName;
  std::optional<QString> customerName;
  std::optional<QString> printerId;
  QString printerName;
  double printTimeHours = 0.0;
  double manualLaborHours = 0.0;
  double totalFilamentGrams = 0.0;
  double failureRate = 0.0;
  QString status = QStringLiteral("completed");
  std::optional<QString> notes;
  LocalDateTime createdAt;
  QString inputSnapshotJson;
  QString resultSnapshotJson;
  double subtotal = 0.0;
  double riskCost = 0.0;
  double sellingPriceNet = 0.0;
  double sellingPriceGross = 0.0;
  double netProfit = 0.0;
  double profitMarginPercent = 0.0;
  double markupPercent = 0.0;
  std::optional<QString> sourceFileName;
  std::optional<QString> sourceType;

  static PrintJobEntity fromMap(const Row& row);
  Row toMap() const;
};

}  // namespace plivan
