/*
 * Tests ImportCard's static text builders for an imported print record and for the remembered
 * source line. Each case builds an ImportedPrintData through the record helper and compares the
 * weight, duration and length texts, which use comma decimals and Turkish wording.
 */
#include "ui/screens/calculator/import_card.h"

#include "calculator_fixture.h"
#include "ui/screens/calculator/calculator_controller.h"

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

// Wraps ImportedPrintData::Fields so a case gives only format, source label, weights, duration and
// metadata. The file name is fixed, and duration and seconds are left unset when passed as
// nullopt.
ImportedPrintData record(SlicerFormat format, PrintDataSourceLabel label, const char* total,
                         std::vector<const char*> weights, std::optional<const char*> hours,
                         std::optional<long long> seconds,
                         nlohmann::ordered_json metadata = nlohmann::ordered_json::object()) {
  ImportedPrintData::Fields f;
  f.fileName = u"x"_s;
  f.format = format;
  f.sourceLabel = label;
  f.totalWeightGrams = Decimal::parse(total);
  for (const char* weight : weights) f.filamentWeights.push_back(Decimal::parse(weight));
  if (hours) f.duration = Decimal::parse(*hours);
  f.estimatedSeconds = seconds;
  f.rawMetadata = std::move(metadata);
  return ImportedPrintData(std::move(f));
}

// Expected texts show the rules: several filaments list their parts, and a length-based source
// gets a "~" and an approximate note. A duration of 2.25 hours with 8100 seconds reads as 2 sa 15
// dk. The two lengths, 1000 + 250.5 = 1250.5 mm, show as 1,25 m and 1251 mm. A missing duration
// gives a different text for STL than for G-code.
TEST(ImportCardTest, FiguresOfThePendingRecord) {
  using F = SlicerFormat;
  using L = PrintDataSourceLabel;
  const struct {
    const char* name;
    ImportedPrintData data;
    const char* weight;
    const char* duration;
    const char* length;
  } cases[] = {
      {"one filament", record(F::prusaGcode, L::slicerEstimate, "42.5", {"42.5"}, "2.25", 8100), "42,50 g",
       "2,25 saat (2 sa 15 dk)", "0,00 m (0 mm)"},
      {"two filaments", record(F::bambu3mf, L::slicerEstimate, "15.75", {"12.5", "3.25"}, "1.5", 5400),
       "15,75 g (12,50 + 3,25 g)", "1,50 saat (1 sa 30 dk)", "0,00 m (0 mm)"},
      {"gx is approximate",
       record(F::flashprintGx, L::calculatedFromLength, "3.1", {"3.1"}, "0.5", 1830,
              {{"filamentLengthMm1", 1000}, {"filamentLengthMm2", 250.5}}),
       "~ 3,10 g (yaklaşık)", "0,50 saat (0 sa 30 dk)", "1,25 m (1251 mm)"},
      {"length-based weight",
       record(F::curaGcode, L::calculatedFromLength, "2", {"2"}, std::nullopt, std::nullopt),
       "~ 2,00 g (yaklaşık)", "Belirtilmedi", "0,00 m (0 mm)"},
      {"stl without time", record(F::stl, L::roughEstimate, "2.48", {"2.48"}, std::nullopt, std::nullopt),
       "2,48 g", "Süre yok (Dilimleyiciden girilmelidir)", "0,00 m (0 mm)"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(ImportCard::weightText(item.data), QString::fromUtf8(item.weight));
    EXPECT_EQ(ImportCard::durationText(item.data), QString::fromUtf8(item.duration));
    EXPECT_EQ(ImportCard::lengthText(item.data), QString::fromUtf8(item.length));
  }
}

// Empty slicer and status strings fall back to "Dilimleyici" and "Doğrulandı"; the file name is
// always shown as given.
TEST(ImportCardTest, RememberedSourceLineFallsBackToDefaults) {
  EXPECT_EQ(ImportCard::sourceLine({u"a.gcode"_s, u"Cura"_s, u"Desteklenmiyor"_s}),
            u"Aktarılan dosya: a.gcode (Cura) • Desteklenmiyor • Değerler elle düzenlenebilir."_s);
  EXPECT_EQ(ImportCard::sourceLine({u"b.3mf"_s, QString(), QString()}),
            u"Aktarılan dosya: b.3mf (Dilimleyici) • Doğrulandı • Değerler elle düzenlenebilir."_s);
}

}  // namespace
}  // namespace plivan
