/*
 * Pins CalculationEngine::calculate to exact figures, compared as fixed-point text so that a
 * difference of one hundredth fails. A fully traced worked example and two variants check the
 * whole chain from the cost items through the risk cost to prices, commission and percentages. A
 * parameterised table of EngineCase rows builds one input per row and checks the edge case the row
 * names. Two tests check that invalid input and an unknown calculation mode are refused with the
 * expected exception and message.
 */
#include "core/calculation/calculation_engine.h"

#include "base/errors.h"

#include "calculation_test_inputs.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivan {
namespace {

using test::dec;

// The figures a person reads, as plain fixed text.
struct Figures {
  const char* netPrice;
  const char* grossPrice;
  const char* vatAmount;
  const char* commission;
  const char* netProfit;
  const char* margin;
  const char* markup;
};

// Money figures are compared at two decimals, the two percentages at one.
void expectFigures(const CalculationResult& r, const Figures& f) {
  EXPECT_EQ(r.netPrice.toFixed(2), f.netPrice);
  EXPECT_EQ(r.grossPrice.toFixed(2), f.grossPrice);
  EXPECT_EQ(r.vatAmount.toFixed(2), f.vatAmount);
  EXPECT_EQ(r.commissionAmount.toFixed(2), f.commission);
  EXPECT_EQ(r.netProfit.toFixed(2), f.netProfit);
  EXPECT_EQ(r.profitMarginPercent.toFixed(1), f.margin);
  EXPECT_EQ(r.markupPercent.toFixed(1), f.markup);
}

TEST(CalculationEngineTest, WorkedExampleComesOutToTheKurus) {
  const CalculationResult r = CalculationEngine::calculate(test::workedExample());
  const CostBreakdown& b = r.breakdown;
  EXPECT_EQ(b.materialCost.toFixed(2), "60.00");
  EXPECT_EQ(b.electricityCost.toFixed(2), "2.63");
  EXPECT_EQ(b.depreciationCost.toFixed(2), "22.50");
  EXPECT_EQ(b.consumablesCost.toFixed(2), "0.00");
  EXPECT_EQ(b.laborCost.toFixed(2), "50.00");
  EXPECT_EQ(b.machineSupervisionCost.toFixed(2), "0.00");
  EXPECT_EQ(b.overheadCost.toFixed(2), "0.00");
  EXPECT_EQ(b.hardwareCost.toFixed(2), "10.00");
  EXPECT_EQ(b.packagingAndShippingCost.toFixed(2), "15.00");
  // The subtotal is the plain sum of the items: 60.00 + 2.63 + 22.50 + 50.00 + 10.00 + 15.00 =
  // 160.13.
  EXPECT_EQ(b.subtotal.toFixed(2), "160.13");
  EXPECT_EQ(b.riskCost.toFixed(2), "177.92");
  EXPECT_EQ(b.highestCostItemName, QStringLiteral("Malzeme"));
  EXPECT_EQ(b.highestCostItemAmount.toFixed(2), "60.00");
  // Cost per gram comes from the risk cost, not the subtotal, as the risk-inclusive case below
  // shows.
  EXPECT_EQ(r.costPerGram.toFixed(2), "1.78");
  EXPECT_EQ(r.piecesPerKgFilament.toFixed(1), "10.0");
  // The figures fit together: 408.52 plus 20 percent VAT of 81.70 gives 490.22; netProfit 122.56 =
  // 408.52 − 177.92 − 108.04; margin 122.56 / 408.52 = 30.0 percent; markup 122.56 / 177.92 = 68.9
  // percent.
  expectFigures(r, {"408.52", "490.22", "81.70", "108.04", "122.56", "30.0", "68.9"});
}

TEST(CalculationEngineTest, WorkedExampleVariants) {
  CalculationInput markup = test::workedExample();
  markup.calculationMode = CalculationMode::reverseMarkup(50LL);
  markup.taxSettings.isVat = false;
  markup.marketplaceSettings.isMarketplace = false;
  // A markup of 50 on the risk cost: 177.92 × 1.5 = 266.88, profit 88.96, margin 88.96 / 266.88 =
  // 33.3 percent.
  expectFigures(CalculationEngine::calculate(markup),
                {"266.88", "266.88", "0.00", "0.00", "88.96", "33.3", "50.0"});

  CalculationInput marketplace = markup;
  marketplace.marketplaceSettings =
      MarketplaceSettings::fromPercentage(CommissionBase::vatExcluded, 20LL, true, true, 10LL);
  // The price rises to 366.95 so that after 100.07 of commission the profit is still the 50
  // percent markup: 366.95 − 177.92 − 100.07 = 88.96.
  expectFigures(CalculationEngine::calculate(marketplace),
                {"366.95", "366.95", "0.00", "100.07", "88.96", "24.2", "50.0"});
}

// One table row: name labels it in test output, input builds its CalculationInput, and check holds
// the expectations.
struct EngineCase {
  const char* name;
  std::function<CalculationInput()> input;
  std::function<void(const CalculationResult&)> check;
};

// Lets googletest print a case by its name instead of as raw bytes.
void PrintTo(const EngineCase& c, std::ostream* os) {
  *os << c.name;
}

class CalculationEngineCaseTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(CalculationEngineCaseTest, Prices) {
  // input() is called anew for each case, so no case sees another case's changes.
  GetParam().check(CalculationEngine::calculate(GetParam().input()));
}

const EngineCase kEngineCases[] = {
    {"no filament lines still prices the job",
     [] {
       CalculationInput in = test::workedExample();
       in.filaments.clear();
       return in;
     },
     [](const CalculationResult& r) {
       // With no grams, the per-gram figures are zero rather than the result of a division by
       // zero.
       EXPECT_TRUE(r.breakdown.materialCost.isZero());
       EXPECT_TRUE(r.costPerGram.isZero());
       EXPECT_TRUE(r.piecesPerKgFilament.isZero());
       // With the material gone, laborCost at 50.00 is the largest remaining item.
       EXPECT_EQ(r.breakdown.highestCostItemName, QStringLiteral("Elle İşçilik"));
       EXPECT_GT(r.netPrice, Decimal());
     }},
    {"filament lines are summed exactly and rounded once",
     [] {
       CalculationInput in = test::zeroJob();
       // Traced as grams × price per kilogram / 1000: 0.000505 + 0.004495 = 0.005, which rounds to
       // 0.01; rounding each line first would give 0.00.
       in.filaments = {FilamentUsage::create(dec("0.5"), dec("1.01")),
                       FilamentUsage::create(dec("0.5"), dec("8.99"))};
       return in;
     },
     [](const CalculationResult& r) {
       EXPECT_EQ(r.breakdown.materialCost.toFixed(2), "0.01");
     }},
    {"failure rate 0 keeps the subtotal",
     [] {
       CalculationInput in = test::workedExample();
       in.failureRate = FailureRate::fromRatio(Decimal());
       return in;
     },
     [](const CalculationResult& r) {
       EXPECT_EQ(r.breakdown.riskCost, r.breakdown.subtotal);
     }},
    {"margin 0 without marketplace sells at cost",
     [] {
       CalculationInput in = test::workedExample();
       in.marketplaceSettings.isMarketplace = false;
       in.calculationMode = CalculationMode::reverseMargin(0LL);
       return in;
     },
     [](const CalculationResult& r) {
       // With a margin of 0 and no commission, the price is exactly the risk cost.
       EXPECT_EQ(r.netPrice, r.breakdown.riskCost);
       EXPECT_EQ(r.netProfit.toFixed(2), "0.00");
       EXPECT_EQ(r.profitMarginPercent.toFixed(1), "0.0");
       EXPECT_EQ(r.markupPercent.toFixed(1), "0.0");
     }},
    {"all items zero in margin mode", [] { return test::zeroJob(); },
     [](const CalculationResult& r) {
       // When every item is zero, the highest item gets the fallback name and both percentages
       // stay zero instead of dividing by zero.
       EXPECT_EQ(r.breakdown.highestCostItemName, QStringLiteral("Yok"));
       EXPECT_TRUE(r.breakdown.highestCostItemAmount.isZero());
       EXPECT_TRUE(r.netPrice.isZero());
       EXPECT_TRUE(r.profitMarginPercent.isZero());
       EXPECT_TRUE(r.markupPercent.isZero());
     }},
    {"all items zero in markup mode",
     [] {
       CalculationInput in = test::zeroJob();
       in.calculationMode = CalculationMode::reverseMarkup(50LL);
       return in;
     },
     [](const CalculationResult& r) {
       EXPECT_TRUE(r.netPrice.isZero());
       EXPECT_TRUE(r.markupPercent.isZero());
     }},
    {"zero cost with a marketplace still covers the fixed fee",
     [] {
       CalculationInput in = test::zeroJob();
       in.marketplaceSettings =
           MarketplaceSettings::fromPercentage(CommissionBase::vatExcluded, 20LL, false, true, 10LL);
       in.calculationMode = CalculationMode::reverseMarkup(50LL);
       return in;
     },
     [](const CalculationResult& r) {
       // A zero cost with a markup of 50 leaves zero profit, so the price must cover only the
       // commission: 20 percent of 12.50 is 2.50, and with the fee of 10 that equals 12.50.
       EXPECT_EQ(r.netPrice.toFixed(2), "12.50");
       EXPECT_EQ(r.commissionAmount.toFixed(2), "12.50");
       EXPECT_EQ(r.netProfit.toFixed(2), "0.00");
       EXPECT_EQ(r.breakdown.highestCostItemName, QStringLiteral("Yok"));
     }},
    {"hourly depreciation wins over purchase price and lifespan",
     [] {
       CalculationInput in = test::workedExample();
       in.hourlyDepreciation = dec("1.5");
       in.annualMaintenanceCost.reset();
       return in;
     },
     [](const CalculationResult& r) {
       // hourlyDepreciation replaces the purchase-price depreciation and maintenance is reset, so
       // only 1.5 per print hour remains, giving 7.50.
       EXPECT_EQ(r.breakdown.depreciationCost.toFixed(2), "7.50");
     }},
    {"maintenance without working hours adds nothing",
     [] {
       CalculationInput in = test::workedExample();
       in.annualWorkingHours = dec("0");
       return in;
     },
     [](const CalculationResult& r) {
       // Zero working hours drop the maintenance share, so 22.50 becomes 20.00 and that share was
       // 2.50.
       EXPECT_EQ(r.breakdown.depreciationCost.toFixed(2), "20.00");
     }},
    {"depreciation and maintenance shares are added before the one rounding",
     [] {
       CalculationInput in = test::zeroJob();
       in.printTimeHours = dec("1");
       in.hourlyDepreciation = dec("0.004");
       in.annualMaintenanceCost = dec("0.004");
       in.annualWorkingHours = dec("1");
       return in;
     },
     [](const CalculationResult& r) {
       // 1 h × 0.004 + 0.004 / 1 h × 1 h = 0.008, and one rounding gives 0.01; rounding each share
       // first would give 0.00.
       EXPECT_EQ(r.breakdown.depreciationCost.toFixed(2), "0.01");
     }},
    {"labour is never multiplied by the print time; supervision is",
     [] {
       CalculationInput in = test::zeroJob();
       in.printTimeHours = dec("10");
       in.manualLaborHours = dec("0.25");
       in.laborRate = dec("100");
       in.machineSupervisionRate = dec("1.234");
       return in;
     },
     [](const CalculationResult& r) {
       EXPECT_EQ(r.breakdown.laborCost.toFixed(2), "25.00");
       EXPECT_EQ(r.breakdown.machineSupervisionCost.toFixed(2), "12.34");
       // 0.25 h × 100 = 25.00 whatever the 10 print hours, while supervision is 1.234 × 10 =
       // 12.34; the subtotal is 37.34.
       EXPECT_EQ(r.breakdown.subtotal.toFixed(2), "37.34");
     }},
    {"equal largest items name the earlier one",
     [] {
       CalculationInput in = test::zeroJob();
       in.packagingAndShippingCost = dec("10");
       in.hardwareItems = {HardwareItem::create(QStringLiteral("Mıknatıs"), dec("2"), dec("5"))};
       return in;
     },
     [](const CalculationResult& r) {
       // Hardware at 2 × 5 = 10 ties with packaging at 10; the hardware item comes earlier in the
       // breakdown and keeps the name.
       EXPECT_EQ(r.breakdown.highestCostItemName, QStringLiteral("Ek Donanım"));
       EXPECT_EQ(r.breakdown.highestCostItemAmount.toFixed(2), "10.00");
     }},
    {"packaging is rounded to kuruş",
     [] {
       CalculationInput in = test::zeroJob();
       in.packagingAndShippingCost = dec("0.005");
       return in;
     },
     [](const CalculationResult& r) {
       // Half a kuruş rounds up.
       EXPECT_EQ(r.breakdown.packagingAndShippingCost.toFixed(2), "0.01");
     }},
    {"with VAT off both commission bases price the same",
     [] {
       CalculationInput in = test::workedExample();
       in.taxSettings.isVat = false;
       in.marketplaceSettings.commissionBase = CommissionBase::vatExcluded;
       return in;
     },
     [](const CalculationResult& r) {
       CalculationInput other = test::workedExample();
       other.taxSettings.isVat = false;
       const CalculationResult included = CalculationEngine::calculate(other);
       // Without VAT the two commission bases coincide, and the gross price equals the net price.
       EXPECT_EQ(r.netPrice, included.netPrice);
       EXPECT_EQ(r.commissionAmount, included.commissionAmount);
       EXPECT_EQ(r.grossPrice, r.netPrice);
     }},
    {"cost per gram uses the risk-inclusive cost",
     [] {
       CalculationInput in = test::zeroJob();
       in.filaments = {FilamentUsage::create(dec("3"), dec("1000"))};
       in.failureRate = FailureRate::fromPercentage(50LL);
       return in;
     },
     [](const CalculationResult& r) {
       // The risk cost is the subtotal divided by (1 − rate): 3 g × 1000 per kg / 1000 = 3.00, and
       // 3.00 / 0.5 = 6.00; per gram 6.00 / 3 = 2.00; pieces per kilogram 1000 / 3 = 333.3.
       EXPECT_EQ(r.breakdown.riskCost.toFixed(2), "6.00");
       EXPECT_EQ(r.costPerGram.toFixed(2), "2.00");
       EXPECT_EQ(r.piecesPerKgFilament.toFixed(1), "333.3");
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CalculationEngineCaseTest, ::testing::ValuesIn(kEngineCases));

TEST(CalculationEngineTest, RefusesInvalidInputWithTheFirstMessage) {
  CalculationInput input = test::workedExample();
  // Both fields are negative, yet only one message is expected: the print-time one, which the
  // engine raises first.
  input.printTimeHours = dec("-1");
  input.laborRate = dec("-1");
  try {
    CalculationEngine::calculate(input);
    FAIL() << "no failure";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Baskı süresi negatif olamaz."));
  }
}

// A mode the engine does not know; its kindName ends up in the error message.
class UnknownMode final : public CalculationMode {
 public:
  // The base is built with a zero Decimal.
  UnknownMode() : CalculationMode(Decimal()) {}
  QString kindName() const override { return QStringLiteral("FixedPriceMode"); }
};

TEST(CalculationEngineTest, RefusesAnUnknownCalculationMode) {
  CalculationInput input = test::workedExample();
  input.calculationMode = std::make_shared<UnknownMode>();
  try {
    CalculationEngine::calculate(input);
    FAIL() << "no failure";
  } catch (const UnsupportedError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Bilinmeyen hesaplama modu: FixedPriceMode"));
  }
}

}  // namespace
}  // namespace plivan
