#pragma once

#include "core/calculation/calculation_result.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace plivan {

// The calculator's field texts as the user typed them, frozen with a saved job.
struct InputSnapshotFields {
  QString jobName;
  QString customerName;
  QString printerName;  // empty = no printer selected
  QString printTimeHours;
  QString manualLaborHours;
  QString electricityPrice;
  QString laborRate;
  QString failureRate;
  bool isMarkup = false;
  QString targetProfit;
  bool isVat = false;
  bool isMarketplace = false;
};

// The two JSON texts a saved print job keeps, written in a fixed key order so that later
// readers (history, proposals, backups, other devices) see exactly what was priced.
class CalculationSnapshots {
 public:
  static nlohmann::ordered_json inputSnapshot(const InputSnapshotFields& fields);
  static nlohmann::ordered_json resultSnapshot(const CalculationResult& result);
  static std::string inputSnapshotText(const InputSnapshotFields& fields);
  static std::string resultSnapshotText(const CalculationResult& result);
  // Text that is not a JSON object reads as an empty object.
  static nlohmann::ordered_json readSnapshot(const std::string& text);
};

}  // namespace plivan
