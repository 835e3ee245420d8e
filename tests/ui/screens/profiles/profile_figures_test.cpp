/*
 * Table-driven checks of the figures and lines ProfileFigures and ProfileCard::of build from plain
 * printer, material and consumable entities, with no database involved. Each case sets only the
 * entity fields the figure reads and compares the exact text. Rates use a decimal comma and two
 * places followed by a unit, and each rate falls back to 0,00 when its divisor is zero or
 * negative.
 */
#include "ui/screens/profiles/profile_figures.h"

#include "profiles_fixture.h"
#include "ui/screens/profiles/profile_card_model.h"

#include <gtest/gtest.h>

#include <optional>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

// Price over lifespan gives 28000 / 5000 = 5,60; a stored rate, even 0, is used instead; 3 / 0.5 =
// 6,00; 1 / 8 = 0.125 rounds up to 0,13.
TEST(ProfileFigures, PrinterDepreciationPrefersTheStoredRateAndNeedsALifespanAboveZero) {
  struct Case {
    const char* label;
    double price;
    double lifespan;
    std::optional<double> stored;
    const char* figure;
  };
  const Case cases[] = {
      {"price over lifespan", 28000, 5000, std::nullopt, "5,60 TL/sa"},
      {"stored rate wins", 12000, 3000, 5.0, "5,00 TL/sa"},
      {"stored zero wins too", 28000, 5000, 0.0, "0,00 TL/sa"},
      {"lifespan 0", 28000, 0, std::nullopt, "0,00 TL/sa"},
      {"lifespan below 0", 28000, -10, std::nullopt, "0,00 TL/sa"},
      {"lifespan just above 0", 3, 0.5, std::nullopt, "6,00 TL/sa"},
      {"lifespan 1", 28000, 1, std::nullopt, "28000,00 TL/sa"},
      {"rounds half away from zero", 1, 8, std::nullopt, "0,13 TL/sa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PrinterEntity printer;
    printer.purchasePrice = c.price;
    printer.lifespanHours = c.lifespan;
    printer.hourlyDepreciation = c.stored;
    EXPECT_EQ(ProfileFigures::printerFigure(printer), QString::fromUtf8(c.figure));
    // The caption is the same for every case, whatever the figure.
    EXPECT_EQ(ProfileCard::of(printer).figureCaption, u"Amortisman"_s);
  }
}

// Power is shown with no decimals, so 149.6 becomes 150 W; the nozzle keeps at least one decimal
// (1.0) and shows 0.25 in full; an empty brand drops itself and its separator.
TEST(ProfileFigures, PrinterLineOmitsAnEmptyBrandAndWritesTheNozzleWithADecimal) {
  struct Case {
    const char* brand;
    double power;
    double nozzle;
    const char* line;
  };
  const Case cases[] = {
      {"Bambu Lab", 200, 0.4, "Bambu Lab • 200 W • 0.4 mm Nozzle"},
      {"", 150, 1.0, "150 W • 1.0 mm Nozzle"},
      {"Creality", 149.6, 0.25, "Creality • 150 W • 0.25 mm Nozzle"},
  };
  for (const Case& c : cases) {
    PrinterEntity printer;
    printer.brandModel = QString::fromUtf8(c.brand);
    printer.powerWatts = c.power;
    printer.nozzleDiameter = c.nozzle;
    EXPECT_EQ(ProfileFigures::printerSubtitle(printer), QString::fromUtf8(c.line));
  }
}

// The per-kilogram figure is price / grams × 1000: 580 / 750 gives 773,33 and 0.65 / 1 gives
// 650,00; zero or negative grams give 0,00, while the subtitle still shows those grams.
TEST(ProfileFigures, MaterialPricePerKilogramNeedsGramsAboveZero) {
  struct Case {
    double grams;
    double price;
    const char* perKilogram;
    const char* line;
  };
  const Case cases[] = {
      {1000, 650, "650,00 TL/kg", "PLA • Siyah • 1000 g"}, {750, 580, "773,33 TL/kg", "PLA • Siyah • 750 g"},
      {1, 0.65, "650,00 TL/kg", "PLA • Siyah • 1 g"},      {0, 650, "0,00 TL/kg", "PLA • Siyah • 0 g"},
      {-250, 650, "0,00 TL/kg", "PLA • Siyah • -250 g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grams);
    MaterialEntity material;
    material.type = u"PLA"_s;
    material.color = u"Siyah"_s;
    material.spoolWeightGrams = c.grams;
    material.spoolPrice = c.price;
    const ProfileCard card = ProfileCard::of(material);
    EXPECT_EQ(card.figure, QString::fromUtf8(c.perKilogram));
    EXPECT_EQ(card.subtitle, QString::fromUtf8(c.line));
  }
}

// Price over lifespan: 350 / 500 = 0,70 and 600 / 1200 = 0,50; a lifespan of 0 or below gives
// 0,00.
TEST(ProfileFigures, ConsumableCostPerHourNeedsALifespanAboveZero) {
  struct Case {
    double price;
    double lifespan;
    const char* perHour;
  };
  const Case cases[] = {
      {350, 500, "0,70 TL/sa"}, {600, 1200, "0,50 TL/sa"}, {350, 1, "350,00 TL/sa"},
      {350, 0, "0,00 TL/sa"},   {350, -5, "0,00 TL/sa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifespan);
    ConsumableEntity consumable;
    consumable.price = c.price;
    consumable.lifespanHours = c.lifespan;
    EXPECT_EQ(ProfileFigures::consumableFigure(consumable), QString::fromUtf8(c.perHour));
  }
}

// In warning from the threshold on, or without one from 90 % of the lifespan on; the usage line
// turns red and bold and the card shows the warning icon.
TEST(ProfileFigures, ConsumableWarningFromTheThresholdOrNinetyPercent) {
  struct Case {
    const char* label;
    double used;
    double lifespan;
    std::optional<double> threshold;
    bool warning;
    const char* usage;
  };
  // Hours in the usage line are rounded, so 449.9 shows as 450 but is not in warning; 11.7,
  // exactly 90 % of 13, is not exact in binary yet must count; a threshold of 480 overrides 90 %
  // so 460 stays normal; remaining hours stop at 0 when use exceeds the lifespan.
  const Case cases[] = {
      {"exactly at the threshold", 450, 500, 450.0, true, "Kullanılan: 450 sa / Ömür: 500 sa (Kalan: 50 sa)"},
      {"one step below the threshold", 449.9, 500, 450.0, false,
       "Kullanılan: 450 sa / Ömür: 500 sa (Kalan: 50 sa)"},
      {"threshold wins over 90 %", 460, 500, 480.0, false,
       "Kullanılan: 460 sa / Ömür: 500 sa (Kalan: 40 sa)"},
      {"threshold below 90 %", 65, 500, 60.0, true, "Kullanılan: 65 sa / Ömür: 500 sa (Kalan: 435 sa)"},
      {"no threshold, 460 of 500", 460, 500, std::nullopt, true,
       "Kullanılan: 460 sa / Ömür: 500 sa (Kalan: 40 sa)"},
      {"no threshold, exactly 90 % of 13", 11.7, 13, std::nullopt, true,
       "Kullanılan: 12 sa / Ömür: 13 sa (Kalan: 1 sa)"},
      {"no threshold, one step below 90 % of 13", 11.6, 13, std::nullopt, false,
       "Kullanılan: 12 sa / Ömür: 13 sa (Kalan: 1 sa)"},
      {"no threshold, exactly 90 % of 500", 450, 500, std::nullopt, true,
       "Kullanılan: 450 sa / Ömür: 500 sa (Kalan: 50 sa)"},
      {"no threshold, one step below 90 % of 500", 449.9, 500, std::nullopt, false,
       "Kullanılan: 450 sa / Ömür: 500 sa (Kalan: 50 sa)"},
      {"used beyond the lifespan", 700, 500, std::nullopt, true,
       "Kullanılan: 700 sa / Ömür: 500 sa (Kalan: 0 sa)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ConsumableEntity consumable;
    consumable.usedHours = c.used;
    consumable.lifespanHours = c.lifespan;
    consumable.warningThresholdHours = c.threshold;
    const ProfileCard card = ProfileCard::of(consumable);
    EXPECT_EQ(card.warning, c.warning);
    // The icon name follows the warning flag directly.
    EXPECT_EQ(card.icon, c.warning ? u"uyari"_s : u"olcu"_s);
    EXPECT_EQ(card.subtitle, QString::fromUtf8(c.usage));
  }
}

}  // namespace
}  // namespace plivan
