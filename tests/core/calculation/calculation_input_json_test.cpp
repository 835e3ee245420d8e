/*
 * Tests CalculationInputJson::fromJson, which turns a JSON object into a CalculationInput. It
 * reads numbers either as JSON numbers or as texts with a comma decimal separator, and it divides
 * percentages by 100 into ratios. When it refuses input, it throws ArgumentError with a message
 * that names the key path. minimalInput builds one valid object, and each test changes it before
 * reading typed fields back or catching the message through failureOf.
 */
#include "core/calculation/calculation_input_json.h"

#include "base/errors.h"

#include <gtest/gtest.h>

namespace plivan {
namespace {

using Json = nlohmann::ordered_json;

// Values are mixed between JSON numbers and comma texts such as "12,5", so both readings are
// covered. hourlyDepreciation and machineSupervisionRate are left out, which the first test reads
// back as absent and zero.
Json minimalInput() {
  return Json::parse(R"({
    "filaments": [{"weightGrams": "12,5", "pricePerKg": 600}],
    "printTimeHours": 2.5, "printerPowerWatts": "150", "electricityPricePerKwh": "3,5",
    "hardwareItems": [{"name": "Vida", "quantity": 4, "unitPrice": "2,5"}],
    "manualLaborHours": 0, "laborRate": 100, "packagingAndShippingCost": 15,
    "failureRatePercent": "10",
    "vat": {"enabled": true, "ratePercent": 20},
    "marketplace": {"enabled": false, "commissionPercent": 0, "fixedFee": 0,
                    "commissionBase": "vatIncluded", "commissionVatIsCost": false},
    "mode": {"kind": "markup", "percent": "50"}
  })");
}

// Returns the ArgumentError message, or "<no failure>" when parsing succeeds, so an input that is
// wrongly accepted shows up as a string mismatch. Any other exception type still propagates and
// fails the test.
QString failureOf(const Json& json) {
  try {
    CalculationInputJson::fromJson(json);
  } catch (const ArgumentError& e) {
    return e.message();
  }
  return QStringLiteral("<no failure>");
}

TEST(CalculationInputJsonTest, ReadsNumbersAndTextsLikeTypedFields) {
  const CalculationInput input = CalculationInputJson::fromJson(minimalInput());
  ASSERT_EQ(input.filaments.size(), 1U);
  EXPECT_EQ(input.filaments[0].weightGrams, Decimal::parse("12.5"));
  EXPECT_EQ(input.printTimeHours, Decimal::parse("2.5"));
  EXPECT_EQ(input.electricityPricePerKwh, Decimal::parse("3.5"));
  EXPECT_EQ(input.hardwareItems[0].unitPrice, Decimal::parse("2.5"));
  // Percent keys become ratios: failureRatePercent "10" gives 0.1 and vat.ratePercent 20 gives
  // 0.2.
  EXPECT_EQ(input.failureRate.ratio, Decimal::parse("0.1"));
  EXPECT_EQ(input.taxSettings.vatRate, Decimal::parse("0.2"));
  EXPECT_EQ(input.marketplaceSettings.commissionBase, CommissionBase::vatIncluded);
  // A mode kind of "markup" is built as a ReverseMarkupMode.
  EXPECT_NE(dynamic_cast<const ReverseMarkupMode*>(input.calculationMode.get()), nullptr);
  EXPECT_FALSE(input.hourlyDepreciation.has_value());
  EXPECT_TRUE(input.machineSupervisionRate.isZero());
}

TEST(CalculationInputJsonTest, OptionalKeysMayBeNull) {
  Json json = minimalInput();
  json["hourlyDepreciation"] = nullptr;
  // Setting the optional keys to null is accepted, while a text beside them is still read as a
  // number.
  json["printerLifespanHours"] = "5000";
  json["machineSupervisionRate"] = nullptr;
  const CalculationInput input = CalculationInputJson::fromJson(json);
  EXPECT_FALSE(input.hourlyDepreciation.has_value());
  EXPECT_EQ(input.printerLifespanHours, Decimal::parse("5000"));
}

TEST(CalculationInputJsonTest, RefusesWithAClearMessage) {
  const struct {
    const char* pointer;  // a JSON pointer to change
    Json value;           // null removes a required key
    const char* message;
  } cases[] = {
      {"/printTimeHours", nullptr, "Eksik alan: printTimeHours"},
      {"/vat/ratePercent", nullptr, "Eksik alan: vat.ratePercent"},
      {"/filaments/0/pricePerKg", nullptr, "Eksik alan: filaments[0].pricePerKg"},
      {"/filaments", Json::object(), "Liste bekleniyordu: filaments"},
      {"/laborRate", Json::array(), "Sayı veya metin bekleniyordu: laborRate"},
      {"/vat/enabled", "yes", "true veya false bekleniyordu: vat.enabled"},
      {"/mode/kind", "fixed", "mode.kind \"margin\" veya \"markup\" olmalıdır."},
      {"/filaments/0/weightGrams", "-5", "Filament ağırlığı negatif olamaz: -5"},
      {"/hardwareItems/0/quantity", -1, "Donanım adedi negatif olamaz: -1"},
      {"/failureRatePercent", "100", "Hata oranı %100 veya üzeri olamaz."},
  };
  // Each case starts from a fresh minimalInput, so exactly one key is wrong at a time.
  for (const auto& c : cases) {
    Json json = minimalInput();
    const Json::json_pointer pointer(c.pointer);
    if (c.value.is_null()) {
      // A null case value removes the key instead of storing null. For "/filaments/0/pricePerKg",
      // the key "pricePerKg" is erased from the object at "/filaments/0".
      json[pointer.parent_pointer()].erase(pointer.back());
    } else {
      json[pointer] = c.value;
    }
    // Streaming the pointer makes a failing case name its key.
    EXPECT_EQ(failureOf(json), QString::fromUtf8(c.message)) << c.pointer;
  }
  // A top-level value that is not an object is refused before any key is read.
  EXPECT_EQ(failureOf(Json::array()), QStringLiteral("Girdi bir JSON nesnesi olmalıdır."));
}

}  // namespace
}  // namespace plivan
