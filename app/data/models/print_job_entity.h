#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan {

class Clock;
struct CalculationResult;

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

  struct CalculationSource {
    QString jobName;
    std::optional<QString> customerName;
    QString printerName;
    nlohmann::ordered_json inputMap;
    const CalculationResult& result;
    double failureRate;  // fraction: 0.05 is 5 %
    double manualLaborHours;
    double printTimeHours;
    double totalFilamentGrams;
    std::optional<QString> printerId = std::nullopt;
    std::optional<QString> sourceFileName = std::nullopt;
    std::optional<QString> sourceType = std::nullopt;
  };
  // A new job made now: its id is the time in microseconds, its creation time the same instant.
  static PrintJobEntity fromCalculation(const CalculationSource& source, const Clock& clock);

  // The result snapshot's texts; empty when the stored text is not a JSON object.
  QMap<QString, QString> resultSnapshot() const;

  static PrintJobEntity fromMap(const Row& row);
  Row toMap() const;
};

}  // namespace plivan
