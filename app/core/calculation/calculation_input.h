#pragma once

#include "base/money/decimal.h"
#include "core/calculation/calculation_mode.h"
#include "core/calculation/consumable_item.h"
#include "core/calculation/failure_rate.h"
#include "core/calculation/filament_usage.h"
#include "core/calculation/hardware_item.h"
#include "core/calculation/marketplace_settings.h"
#include "core/calculation/tax_settings.h"

#include <memory>
#include <optional>
#include <vector>

namespace plivan {

// Everything one price calculation needs; built by the calculator from its fields and the
// selected printer. Optional fields are absent when the printer does not give them.
struct CalculationInput {
  std::vector<FilamentUsage> filaments;
  Decimal printTimeHours;
  Decimal printerPowerWatts;
  Decimal electricityPricePerKwh;
  std::optional<Decimal> hourlyDepreciation;
  std::optional<Decimal> printerPurchasePrice;
  std::optional<Decimal> printerLifespanHours;
  std::optional<Decimal> annualMaintenanceCost;
  std::optional<Decimal> annualWorkingHours;
  std::vector<ConsumableItem> consumables;
  std::vector<HardwareItem> hardwareItems;
  Decimal manualLaborHours;
  Decimal laborRate;
  Decimal machineSupervisionRate;
  Decimal packagingAndShippingCost;
  FailureRate failureRate;
  TaxSettings taxSettings;
  MarketplaceSettings marketplaceSettings;
  std::shared_ptr<const CalculationMode> calculationMode;

  Decimal totalFilamentWeightGrams() const;
};

}  // namespace plivan
