// One calculation of the worked example (the calculator recalculates on every keystroke) and
// the amount formatting every screen uses.
#include "base/money/money_utils.h"
#include "core/calculation/calculation_engine.h"

#include <benchmark/benchmark.h>

namespace {

using plivan::CalculationInput;
using plivan::Decimal;

// A fixed input that sets every cost source the input has: filament, electricity, printer price
// and lifespan, maintenance, hardware, labour, packaging, failure rate, tax, marketplace settings
// and a reverse-margin mode. A calculation therefore exercises each part of the engine.
CalculationInput workedExample() {
  CalculationInput input;
  input.filaments = {plivan::FilamentUsage::create(Decimal::parse("100"), Decimal::parse("600"))};
  input.printTimeHours = Decimal::parse("5");
  input.printerPowerWatts = Decimal::parse("150");
  input.electricityPricePerKwh = Decimal::parse("3.5");
  input.printerPurchasePrice = Decimal::parse("20000");
  input.printerLifespanHours = Decimal::parse("5000");
  input.annualMaintenanceCost = Decimal::parse("1000");
  input.annualWorkingHours = Decimal::parse("2000");
  input.hardwareItems = {
      plivan::HardwareItem::create(QStringLiteral("Vida"), Decimal::parse("4"), Decimal::parse("2.5"))};
  input.manualLaborHours = Decimal::parse("0.5");
  input.laborRate = Decimal::parse("100");
  input.packagingAndShippingCost = Decimal::parse("15");
  input.failureRate = plivan::FailureRate::fromPercentage(10LL);
  input.taxSettings = plivan::TaxSettings::fromPercentage(20LL, true);
  input.marketplaceSettings = plivan::MarketplaceSettings::fromPercentage(plivan::CommissionBase::vatIncluded,
                                                                          20LL, false, true, 10LL);
  input.calculationMode = plivan::CalculationMode::reverseMargin(30LL);
  return input;
}

void BM_CalculateWorkedExample(benchmark::State& state) {
  // The input is built once outside the loop, so only calculate() is timed.
  const CalculationInput input = workedExample();
  for (auto _ : state) {
    // DoNotOptimize keeps the result alive, so the call cannot be optimised away.
    benchmark::DoNotOptimize(plivan::CalculationEngine::calculate(input));
  }
}
// Registered with default settings, so the library chooses the iteration count.
BENCHMARK(BM_CalculateWorkedExample);

void BM_FormatTL(benchmark::State& state) {
  // A large amount with three decimals, so the timing covers a number with many digits and a
  // fraction.
  const Decimal amount = Decimal::parse("1234567.891");
  for (auto _ : state) {
    benchmark::DoNotOptimize(plivan::MoneyUtils::formatTL(amount));
  }
}
// Registered with default settings, like the calculation benchmark.
BENCHMARK(BM_FormatTL);

}  // namespace
