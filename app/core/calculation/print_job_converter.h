#pragma once

#include "data/models/print_job_entity.h"

#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan {

class Clock;
struct CalculationResult;

// Between a priced calculation and the print-job record that freezes it: the record keeps the
// unrounded summary figures and the two snapshot texts.
class PrintJobConverter {
 public:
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

  // The job's result snapshot texts; empty when the stored text is not a JSON object.
  static QMap<QString, QString> resultSnapshot(const PrintJobEntity& job);
};

}  // namespace plivan
