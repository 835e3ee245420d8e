#pragma once

#include <QString>

namespace plivan {

// How many rows of each kind a restore wrote (the settings row is not counted).
struct ImportSummary {
  int printers = 0;
  int materials = 0;
  int hardwarePresets = 0;
  int consumables = 0;
  int printJobs = 0;
  int spools = 0;
  int stockMovements = 0;
  int customers = 0;
  int orders = 0;
  int orderItems = 0;

  // "Yazıcılar: 2, Malzemeler: 3, ..." in the order of the fields.
  QString toString() const;
  bool operator==(const ImportSummary&) const = default;
};

}  // namespace plivan
