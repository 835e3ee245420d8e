/*
 * Parameterised test of CalculationValidator::validate. Each RuleCase applies one change to the
 * worked example and expects the exact ordered list of error messages, where an empty list means
 * valid. Because errors() is compared as a whole list, both the set of broken rules and the order
 * the validator reports them in are fixed here. The cases cover negative fields, optional fields
 * checked only when present, the failure ratio range, inclusive size limits, the margin and markup
 * bounds, and the combined commission and margin rate.
 */
#include "core/calculation/calculation_validator.h"

#include "calculation_test_inputs.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivan {
namespace {

using test::dec;

// One rule scenario: the name shown by googletest, a change applied to the worked example, and the
// messages expected in order.
struct RuleCase {
  const char* name;
  std::function<void(CalculationInput&)> change;
  std::vector<const char*> messages;  // empty = valid
};

// Lets googletest print the case name for a failing parameter instead of its raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class CalculationValidatorRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CalculationValidatorRuleTest, ReportsExactlyTheBrokenRules) {
  // The unchanged worked example gives no errors (first case), so every expected message comes
  // from the change alone.
  CalculationInput input = test::workedExample();
  GetParam().change(input);
  QStringList expected;
  for (const char* message : GetParam().messages) expected << QString::fromUtf8(message);
  // The full list is compared, so a missing, extra or reordered message all fail the case.
  EXPECT_EQ(CalculationValidator::validate(input).errors(), expected);
}

const RuleCase kRuleCases[] = {
    {"worked example", [](CalculationInput&) {}, {}},
    {"second filament line negative",
     [](CalculationInput& in) {
       // Brace construction skips FilamentUsage::create, which would throw on a negative weight,
       // so the validator itself sees the value. Filament lines are numbered from 1.
       in.filaments.push_back(FilamentUsage{dec("-1"), dec("500")});
     },
     {"2. filament satırı ağırlığı negatif olamaz."}},
    {"filament price negative",
     [](CalculationInput& in) { in.filaments[0].pricePerKg = dec("-0.01"); },
     {"1. filament satırı kg fiyatı negatif olamaz."}},
    {"hardware quantity and price negative",
     [](CalculationInput& in) {
       // The item is braced directly so it is not refused at construction. Both errors of the same
       // item are reported, quantity first.
       in.hardwareItems.push_back(HardwareItem{QStringLiteral("Donanım"), dec("-1"), dec("-2")});
     },
     {"Donanım adedi negatif olamaz.", "Donanım birim fiyatı negatif olamaz."}},
    {"every plain field negative, in rule order",
     [](CalculationInput& in) {
       in.printTimeHours = dec("-1");
       in.printerPowerWatts = dec("-1");
       in.electricityPricePerKwh = dec("-1");
       in.manualLaborHours = dec("-1");
       in.laborRate = dec("-1");
       in.machineSupervisionRate = dec("-1");
       in.packagingAndShippingCost = dec("-1");
       in.hourlyDepreciation = dec("-1");
       in.printerPurchasePrice = dec("-1");
       // Lifespan must be positive, so 0 already fails here, while the other fields fail only
       // below zero.
       in.printerLifespanHours = dec("0");
       in.annualMaintenanceCost = dec("-1");
       in.annualWorkingHours = dec("-1");
     },
     {"Baskı süresi negatif olamaz.", "Yazıcı gücü negatif olamaz.", "Elektrik fiyatı negatif olamaz.",
      "Elle işçilik süresi negatif olamaz.", "İşçilik saatlik ücreti negatif olamaz.",
      "Makine gözetim saatlik ücreti negatif olamaz.", "Paketleme ve kargo ücreti negatif olamaz.",
      "Saatlik amortisman bedeli negatif olamaz.", "Yazıcı satın alma fiyatı negatif olamaz.",
      "Yazıcı ekonomik ömrü pozitif olmalıdır.", "Yıllık bakım gideri negatif olamaz.",
      "Yıllık tahmini çalışma saati negatif olamaz."}},
    {"absent optional fields are never an error",
     [](CalculationInput& in) {
       // Optional fields that are absent are not checked at all. An hourlyDepreciation of 2 stays
       // valid next to them.
       in.printerPurchasePrice.reset();
       in.printerLifespanHours.reset();
       in.annualMaintenanceCost.reset();
       in.annualWorkingHours.reset();
       in.hourlyDepreciation = dec("2");
     },
     {}},
    {"failure ratio negative",
     [](CalculationInput& in) { in.failureRate = FailureRate{dec("-0.1")}; },
     {"Hata oranı negatif olamaz."}},
    {"failure ratio one",
     [](CalculationInput& in) { in.failureRate = FailureRate{dec("1")}; },
     {"Hata oranı %100 veya üzeri olamaz."}},
    {"limits are inclusive",
     [](CalculationInput& in) {
       // The weight limit applies to the sum of all lines: 600000 + 400000 is exactly 1,000,000 g
       // and is accepted, as are exactly 100000 h and 100000 W.
       in.filaments = {FilamentUsage{dec("600000"), dec("1")}, FilamentUsage{dec("400000"), dec("1")}};
       in.printTimeHours = dec("100000");
       in.printerPowerWatts = dec("100000");
     },
     {}},
    {"limits exceeded",
     [](CalculationInput& in) {
       // Each value is just over its limit, so each produces its own message.
       in.filaments = {FilamentUsage{dec("1000000.1"), dec("1")}};
       in.printTimeHours = dec("100000.01");
       in.printerPowerWatts = dec("100001");
     },
     {"Toplam filament ağırlığı çok büyük (azami 1.000.000 g).",
      "Baskı süresi çok büyük (azami 100.000 saat).", "Yazıcı gücü çok büyük (azami 100.000 W)."}},
    {"margin negative",
     [](CalculationInput& in) { in.calculationMode = CalculationMode::reverseMargin(-1LL); },
     {"Kâr marjı negatif olamaz."}},
    {"margin 100 % also leaves no room for the commission",
     [](CalculationInput& in) { in.calculationMode = CalculationMode::reverseMargin(100LL); },
     {"Kâr marjı %100 veya üzeri olamaz.",
      "Komisyon ve kâr marjı toplamı %100 veya üzeri olamaz; bu oranlarla kâr elde etmek matematiksel olarak "
      "imkansızdır."}},
    {"margin 100 % without a marketplace",
     [](CalculationInput& in) {
       // With the marketplace off, a 100 % margin breaks only the margin rule, not the combined
       // rule.
       in.marketplaceSettings.isMarketplace = false;
       in.calculationMode = CalculationMode::reverseMargin(100LL);
     },
     {"Kâr marjı %100 veya üzeri olamaz."}},
    {"margin 50 % with 50 % commission on the net price",
     [](CalculationInput& in) {
       // A 50 % commission on the VAT-excluded price plus a 50 % margin sums to exactly 1, which
       // is refused even though each part is valid alone.
       in.marketplaceSettings =
           MarketplaceSettings::fromPercentage(CommissionBase::vatExcluded, 50LL, false, true, 0LL);
       in.calculationMode = CalculationMode::reverseMargin(50LL);
     },
     {"Komisyon ve kâr marjı toplamı %100 veya üzeri olamaz; bu oranlarla kâr elde etmek matematiksel olarak "
      "imkansızdır."}},
    {"margin 30 % with 20 % on the VAT-included price leaves 0.46",
     [](CalculationInput& in) { in.calculationMode = CalculationMode::reverseMargin(30LL); },
     {}},
    {"margin rule ignores the commission when the marketplace is off",
     [](CalculationInput& in) {
       // A 90 % commission with its VAT as a cost is ignored because the marketplace is disabled.
       in.marketplaceSettings =
           MarketplaceSettings::fromPercentage(CommissionBase::vatIncluded, 90LL, true, false, 0LL);
     },
     {}},
    {"markup negative",
     [](CalculationInput& in) { in.calculationMode = CalculationMode::reverseMarkup(-5LL); },
     {"Markup oranı negatif olamaz."}},
    {"markup has no upper limit",
     [](CalculationInput& in) { in.calculationMode = CalculationMode::reverseMarkup(5000LL); },
     {}},
    {"markup with 84 % commission on the VAT-included price",
     [](CalculationInput& in) {
       // With 20 % VAT, an 84 % commission on the VAT-included price is refused by the multiplier
       // rule. In the next case the same 84 % passes once VAT is off, so VAT is what pushes it to
       // 100 % or more.
       in.marketplaceSettings =
           MarketplaceSettings::fromPercentage(CommissionBase::vatIncluded, 84LL, false, true, 0LL);
       in.calculationMode = CalculationMode::reverseMarkup(10LL);
     },
     {"Pazaryeri komisyon çarpanı %100 veya üzeri olamaz."}},
    {"markup with 84 % commission and VAT off",
     [](CalculationInput& in) {
       in.taxSettings.isVat = false;
       in.marketplaceSettings =
           MarketplaceSettings::fromPercentage(CommissionBase::vatIncluded, 84LL, false, true, 0LL);
       in.calculationMode = CalculationMode::reverseMarkup(10LL);
     },
     {}},
    {"commission VAT as a cost counts in the combined rate",
     [](CalculationInput& in) {
       // Commission VAT as a cost lifts the 70 % rate to 70 × 1.2 = 84 %, and adding the 16 %
       // margin gives exactly 100 %, which is refused.
       in.marketplaceSettings =
           MarketplaceSettings::fromPercentage(CommissionBase::vatExcluded, 70LL, true, true, 0LL);
       in.calculationMode = CalculationMode::reverseMargin(16LL);
     },
     {"Komisyon ve kâr marjı toplamı %100 veya üzeri olamaz; bu oranlarla kâr elde etmek matematiksel olarak "
      "imkansızdır."}},
};

// Each entry of kRuleCases becomes its own test instance, named through PrintTo.
INSTANTIATE_TEST_SUITE_P(Rules, CalculationValidatorRuleTest, ::testing::ValuesIn(kRuleCases));

}  // namespace
}  // namespace plivan
