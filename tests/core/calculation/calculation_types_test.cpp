/*
 * Tests the value types a calculation is built from, without running the engine. Their factory
 * functions refuse negative or out-of-range inputs with ArgumentError messages that carry the
 * value. FailureRate turns a percentage into a ratio and grosses a cost up by dividing by 1 -
 * ratio. MarketplaceSettings adds commission VAT only when it is marked as a cost. CostBreakdown,
 * CalculationResult and ValidationResult produce Turkish-formatted text.
 */
#include "base/errors.h"
#include "core/calculation/calculation_mode.h"
#include "core/calculation/calculation_result.h"
#include "core/calculation/commission_base.h"
#include "core/calculation/cost_breakdown.h"
#include "core/calculation/failure_rate.h"
#include "core/calculation/filament_usage.h"
#include "core/calculation/hardware_item.h"
#include "core/calculation/marketplace_settings.h"
#include "core/calculation/tax_settings.h"
#include "core/calculation/validation_result.h"

#include "calculation_test_inputs.h"

#include <gtest/gtest.h>

#include <functional>

namespace plivan {
namespace {

using test::dec;

// Runs the builder and returns the ArgumentError message, or "<no failure>" if nothing was thrown.
QString failureOf(const std::function<void()>& build) {
  try {
    build();
  } catch (const ArgumentError& e) {
    return e.message();
  }
  return QStringLiteral("<no failure>");
}

TEST(CalculationTypesTest, ConstructionRefusesNegativeValuesWithTheValueInTheMessage) {
  // Messages show the parsed value, so "-5.50" prints as -5.5. When weight and price are both
  // negative, only the weight error appears. The last case builds a FailureRate of ratio 1
  // directly, skipping the factory check, and fails in applyTo because the divisor 1 - 1 is zero.
  const struct {
    std::function<void()> build;
    const char* message;
  } cases[] = {
      {[] { FilamentUsage::create(dec("-5.50"), dec("-1")); }, "Filament ağırlığı negatif olamaz: -5.5"},
      {[] { FilamentUsage::create(dec("0"), dec("-600")); }, "Filament kg fiyatı negatif olamaz: -600"},
      {[] { HardwareItem::create(QStringLiteral("Vida"), dec("-2"), dec("1")); },
       "Donanım adedi negatif olamaz: -2"},
      {[] { HardwareItem::create(QStringLiteral("Vida"), dec("2"), dec("-0.25")); },
       "Donanım birim fiyatı negatif olamaz: -0.25"},
      {[] { FailureRate::fromRatio(dec("-0.01")); }, "Hata oranı negatif olamaz."},
      {[] { FailureRate::fromPercentage(QStringLiteral("100")); }, "Hata oranı %100 veya üzeri olamaz."},
      {[] { FailureRate::fromPercentage(QStringLiteral("150,5")); }, "Hata oranı %100 veya üzeri olamaz."},
      {[] { (void)FailureRate{dec("1")}.applyTo(dec("10")); }, "Hata payı böleni pozitif olmalıdır."},
  };
  // Each builder runs independently through failureOf, so one case throwing cannot hide the
  // others.
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.build), QString::fromUtf8(c.message));
  }
  // Zero weight and zero price are accepted; only negative values are refused.
  EXPECT_NO_THROW(FilamentUsage::create(dec("0"), dec("0")));
}

TEST(CalculationTypesTest, FailureRateDividesTheCost) {
  // A comma text such as "99,9" is read as 0.999, just below the refused 100, and an empty text
  // gives ratio zero.
  EXPECT_EQ(FailureRate::fromPercentage(QStringLiteral("99,9")).ratio, dec("0.999"));
  EXPECT_TRUE(FailureRate::fromPercentage(QString()).ratio.isZero());
  // applyTo divides by 1 - ratio and the result is rounded to two decimals: 100 / 0.8 = 125.00,
  // 100 / 0.7 = 142.857 → 142.86, and 160.13 / 0.9 = 177.92. With ratio 0, 10.005 rounds half up
  // to 10.01.
  const struct {
    const char* ratio;
    const char* amount;
    const char* expected;
  } cases[] = {
      {"0", "10.005", "10.01"},
      {"0.2", "100", "125.00"},
      {"0.3", "100", "142.86"},
      {"0.1", "160.13", "177.92"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureRate::fromRatio(dec(c.ratio)).applyTo(dec(c.amount)).toFixed(2), c.expected) << c.ratio;
  }
  // toString writes one decimal with a comma plus a percent sign, while percentage() gives back
  // the plain number.
  EXPECT_EQ(FailureRate::fromPercentage(5LL).toString(), QStringLiteral("5,0%"));
  EXPECT_EQ(FailureRate::fromPercentage(5LL).percentage(), dec("5"));
}

TEST(CalculationTypesTest, MarketplaceCountsCommissionVatOnlyWhenItIsACost) {
  const struct {
    bool isMarketplace;
    bool vatIsCost;
    const char* rate;
    const char* fee;
  } cases[] = {
      {true, true, "0.24", "12"},
      {true, false, "0.2", "10"},
      {false, true, "0", "0"},
      {false, false, "0", "0"},
  };
  for (const auto& c : cases) {
    // When commission VAT is a cost, the rate and fee are multiplied by 1 + commissionVatRate: 0.2
    // × 1.2 = 0.24 and 10 × 1.2 = 12. With the marketplace off, both are zero whatever the other
    // flags say.
    const auto settings =
        MarketplaceSettings::fromPercentage(CommissionBase::vatExcluded, QStringLiteral("20"), c.vatIsCost,
                                            c.isMarketplace, QStringLiteral("10"));
    EXPECT_EQ(settings.effectiveCommissionRate(), dec(c.rate));
    EXPECT_EQ(settings.effectiveFixedFee(), dec(c.fee));
  }
  EXPECT_EQ(MarketplaceSettings::commissionVatRate(), dec("0.2"));
}

TEST(CalculationTypesTest, SettingsReadPercentagesAndStoredNames) {
  EXPECT_EQ(TaxSettings::fromPercentage(QStringLiteral("20"), true).effectiveRate(), dec("0.2"));
  EXPECT_TRUE(TaxSettings::fromPercentage(QStringLiteral("20"), false).effectiveRate().isZero());
  // The markup percentage is read from comma text and stored as a ratio: "12,5" gives 0.125.
  EXPECT_EQ(CalculationMode::reverseMarkup(QStringLiteral("12,5"))->ratio(), dec("0.125"));
  EXPECT_EQ(commissionBaseFromName(QStringLiteral("vatIncluded")), CommissionBase::vatIncluded);
  // Only the exact stored name maps to vatIncluded; a different letter case or an empty name falls
  // back to vatExcluded.
  EXPECT_EQ(commissionBaseFromName(QStringLiteral("VatIncluded")), CommissionBase::vatExcluded);
  EXPECT_EQ(commissionBaseFromName(QString()), CommissionBase::vatExcluded);
  EXPECT_EQ(commissionBaseName(CommissionBase::vatIncluded), QStringLiteral("vatIncluded"));
  // commissionBaseText gives an enum-style "CommissionBase.vatExcluded", unlike the plain stored
  // name from commissionBaseName.
  EXPECT_EQ(commissionBaseText(CommissionBase::vatExcluded), QStringLiteral("CommissionBase.vatExcluded"));
}

TEST(CalculationTypesTest, ItemsMapListsOptionalItemsOnlyWhenAboveZero) {
  CostBreakdown breakdown;
  // A default breakdown lists five fixed items even when they are zero. The optional items follow
  // them only when above zero, so 0.01 is enough to add machine supervision.
  EXPECT_EQ(breakdown.itemsMap().size(), 5U);
  breakdown.hardwareCost = dec("10");
  breakdown.packagingAndShippingCost = dec("15");
  breakdown.machineSupervisionCost = dec("0.01");
  const auto items = breakdown.itemsMap();
  ASSERT_EQ(items.size(), 8U);
  EXPECT_EQ(items[0].first, QStringLiteral("Malzeme (Filament)"));
  EXPECT_EQ(items[4].first, QStringLiteral("Elle İşçilik"));
  EXPECT_EQ(items[5].first, QStringLiteral("Makine Gözetim"));
  EXPECT_EQ(items[6].first, QStringLiteral("Ek Donanım (Vida/Mıknatıs)"));
  EXPECT_EQ(items[7].first, QStringLiteral("Paketleme ve Kargo"));
  breakdown.subtotal = dec("100");
  breakdown.riskCost = dec("125");
  // The risk buffer is riskCost minus subtotal: 125 - 100 = 25.
  EXPECT_EQ(breakdown.riskBufferAmount(), dec("25"));
}

TEST(CalculationTypesTest, ResultTextForms) {
  CalculationResult result;
  result.netPrice = dec("1234.5");
  result.costPerGram = dec("1.78");
  result.piecesPerKgFilament = dec("10");
  result.breakdown.riskCost = dec("177.92");
  // Prices use dot thousands and comma decimals, so 1234.5 becomes "1.234,50 TL". An unset
  // grossPrice formats as "0,00 TL".
  EXPECT_EQ(result.formattedNetPrice(), QStringLiteral("1.234,50 TL"));
  EXPECT_EQ(result.formattedCostPerGram(), QStringLiteral("1,78 TL / g"));
  EXPECT_EQ(result.formattedPiecesPerKg(), QStringLiteral("10,0 adet"));
  EXPECT_EQ(result.formattedRiskCost(), QStringLiteral("177,92 TL"));
  EXPECT_EQ(result.formattedGrossPrice(), QStringLiteral("0,00 TL"));
}

TEST(CalculationTypesTest, ValidationResultTextForms) {
  EXPECT_TRUE(ValidationResult::valid().isValid());
  EXPECT_EQ(ValidationResult::valid().toString(), QStringLiteral("Valid"));
  EXPECT_FALSE(ValidationResult::valid().firstError().has_value());
  // firstError is the first message in the list, and toString joins all messages with ", ".
  const auto failure = ValidationResult::failure({QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_FALSE(failure.isValid());
  EXPECT_EQ(failure.firstError(), QStringLiteral("a"));
  EXPECT_EQ(failure.toString(), QStringLiteral("Errors: a, b"));
}

}  // namespace
}  // namespace plivan
