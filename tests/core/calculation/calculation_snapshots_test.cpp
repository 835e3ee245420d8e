/*
 * Tests CalculationSnapshots, which serialises a CalculationResult and the typed input texts into
 * ordered JSON objects with string values, and reads stored snapshot text back. Result figures
 * come from CalculationEngine::calculate on the shared test inputs, so the expected strings also
 * pin the engine's output for the worked example.
 */
#include "core/calculation/calculation_snapshots.h"

#include "core/calculation/calculation_engine.h"

#include "calculation_test_inputs.h"

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(CalculationSnapshotsTest, ResultSnapshotHasItsKeysInOrderAsFixedText) {
  const auto text =
      CalculationSnapshots::resultSnapshotText(CalculationEngine::calculate(test::workedExample()));
  // Amounts carry two decimals, and the percentages and piecesPerKgFilament carry one. The keys
  // keep a fixed order, so the compact text can be compared as one string. For example, riskCost
  // 177.92 is subtotal 160.13 divided by 1 - 0.1.
  EXPECT_EQ(
      text,
      R"({"subtotal":"160.13","riskCost":"177.92","materialCost":"60.00","electricityCost":"2.63",)"
      R"("depreciationCost":"22.50","consumablesCost":"0.00","laborCost":"50.00",)"
      R"("machineSupervisionCost":"0.00","overheadCost":"0.00","hardwareCost":"10.00",)"
      R"("packagingAndShippingCost":"15.00","netPrice":"408.52","grossPrice":"490.22","vatAmount":"81.70",)"
      R"("commissionAmount":"108.04","netProfit":"122.56","profitMarginPercent":"30.0","markupPercent":"68.9",)"
      R"("costPerGram":"1.78","piecesPerKgFilament":"10.0","highestCostItemName":"Malzeme",)"
      R"("highestCostItemAmount":"60.00"})");
}

TEST(CalculationSnapshotsTest, ZeroCostJobSnapshot) {
  const auto json = CalculationSnapshots::resultSnapshot(CalculationEngine::calculate(test::zeroJob()));
  // There are 22 keys, the same set that the worked-example text lists.
  ASSERT_EQ(json.size(), 22U);
  for (const char* key : {"subtotal", "netPrice", "costPerGram", "highestCostItemAmount"}) {
    EXPECT_EQ(json[key], "0.00") << key;
  }
  for (const char* key : {"profitMarginPercent", "markupPercent", "piecesPerKgFilament"}) {
    EXPECT_EQ(json[key], "0.0") << key;
  }
  // When every cost item is zero, the highest-cost item name falls back to "Yok".
  EXPECT_EQ(json["highestCostItemName"], "Yok");
}

TEST(CalculationSnapshotsTest, NegativeAmountsKeepTheirSign) {
  CalculationResult result;
  // A default result with only netProfit set still formats the sign: -3.2 becomes "-3.20".
  result.netProfit = test::dec("-3.2");
  EXPECT_EQ(CalculationSnapshots::resultSnapshot(result)["netProfit"], "-3.20");
}

TEST(CalculationSnapshotsTest, InputSnapshotKeepsTheTypedTexts) {
  InputSnapshotFields fields;
  fields.jobName = QStringLiteral("  Vazo  ");
  fields.customerName = QStringLiteral(" Ayşe Çelik ");
  fields.printTimeHours = QStringLiteral("5,5");
  fields.manualLaborHours = QStringLiteral("0,5");
  fields.electricityPrice = QStringLiteral("3,5");
  fields.laborRate = QStringLiteral("100");
  fields.failureRate = QStringLiteral("10");
  fields.isMarkup = true;
  fields.targetProfit = QStringLiteral("30");
  fields.isVat = true;
  // The name texts are trimmed, the other texts are kept as typed with their comma separators, and
  // an unset printer name becomes "Bilinmeyen Yazıcı". isMarketplace, which is never set, is
  // written as false.
  EXPECT_EQ(CalculationSnapshots::inputSnapshotText(fields),
            R"({"jobName":"Vazo","customerName":"Ayşe Çelik","printerName":"Bilinmeyen Yazıcı",)"
            R"("printTimeHours":"5,5","manualLaborHours":"0,5","electricityPrice":"3,5","laborRate":"100",)"
            R"("failureRate":"10","isMarkup":true,"targetProfit":"30","isVat":true,"isMarketplace":false})");
  fields.printerName = QStringLiteral("Bambu Lab P1S");
  // Once printerName is set, its text replaces the default.
  EXPECT_EQ(CalculationSnapshots::inputSnapshot(fields)["printerName"], "Bambu Lab P1S");
}

TEST(CalculationSnapshotsTest, ReadingTextThatIsNotAnObjectGivesAnEmptyObject) {
  // Empty, malformed, truncated and non-object texts all give an empty object instead of throwing.
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "42", "{\"a\":"}) {
    const auto json = CalculationSnapshots::readSnapshot(text);
    EXPECT_TRUE(json.is_object() && json.empty()) << text;
  }
  EXPECT_EQ(CalculationSnapshots::readSnapshot(R"({"vatAmount":"81.70"})")["vatAmount"], "81.70");
}

}  // namespace
}  // namespace plivan
