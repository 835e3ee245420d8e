#pragma once

#include "core/calculation/calculation_input.h"

namespace plivan::test {

inline Decimal dec(const char* text) {
  return Decimal::parse(text);
}

// The worked example the explanation dialog walks through: 100 g at 600 TL/kg, 5 h at 150 W and
// 3.5 TL/kWh, a 20000 TL printer living 5000 h, 1000 TL maintenance over 2000 h, 0.5 h labour at
// 100, 4 screws at 2.5, packaging 15, 10 % failures, 30 % margin, 20 % VAT, a marketplace taking
// 20 % of the VAT-included price plus 10 TL.
inline CalculationInput workedExample() {
  CalculationInput input;
  input.filaments = {FilamentUsage::create(dec("100"), dec("600"))};
  input.printTimeHours = dec("5");
  input.printerPowerWatts = dec("150");
  input.electricityPricePerKwh = dec("3.5");
  input.printerPurchasePrice = dec("20000");
  input.printerLifespanHours = dec("5000");
  input.annualMaintenanceCost = dec("1000");
  input.annualWorkingHours = dec("2000");
  input.hardwareItems = {HardwareItem::create(QStringLiteral("Vida"), dec("4"), dec("2.5"))};
  input.manualLaborHours = dec("0.5");
  input.laborRate = dec("100");
  input.packagingAndShippingCost = dec("15");
  input.failureRate = FailureRate::fromPercentage(10LL);
  input.taxSettings = TaxSettings::fromPercentage(20LL, true);
  input.marketplaceSettings =
      MarketplaceSettings::fromPercentage(CommissionBase::vatIncluded, 20LL, false, true, 10LL);
  input.calculationMode = CalculationMode::reverseMargin(30LL);
  return input;
}

// A job that costs nothing at all, priced by margin without tax or marketplace.
inline CalculationInput zeroJob() {
  CalculationInput input;
  input.failureRate = FailureRate::fromRatio(Decimal());
  input.calculationMode = CalculationMode::reverseMargin(0LL);
  return input;
}

}  // namespace plivan::test
