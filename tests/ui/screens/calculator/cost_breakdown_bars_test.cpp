/*
 * Tests how CostBreakdownBars turns a CostBreakdown into bar entries, legend colours and legend
 * widgets. The pure static helpers entriesOf and colorFor are checked against table-driven cases.
 * A live widget is then fed a zero breakdown followed by a non-zero one, to check the switch
 * between the empty text and the legend lines.
 */
#include "ui/screens/calculator/cost_breakdown_bars.h"

#include "calculator_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

// Builds a breakdown from decimal strings so each case stays on one line; any field not set here
// keeps its default value.
CostBreakdown breakdown(const char* material, const char* labor, const char* packaging,
                        const char* subtotal) {
  CostBreakdown b;
  b.materialCost = Decimal::parse(material);
  b.laborCost = Decimal::parse(labor);
  b.packagingAndShippingCost = Decimal::parse(packaging);
  b.subtotal = Decimal::parse(subtotal);
  return b;
}

// Weights are per-thousand of the subtotal, and a non-zero item is expected to keep at least 1.
// For example, 0.04 of 1000 rounds to 0 but is expected as 1, while 999.96 becomes 999. Shares and
// amounts use a comma decimal mark, and a zero subtotal yields no entries at all.
TEST(CostBreakdownBarsTest, EntriesWeighEveryItemVisibly) {
  const struct {
    const char* name;
    CostBreakdown input;
    std::vector<std::tuple<const char*, int, const char*, const char*>>
        entries;  // label, weight, share, amount
  } cases[] = {
      {"material only",
       breakdown("50", "0", "0", "50"),
       {{"Malzeme (Filament)", 1000, "%100,0", "50,00 TL"}}},
      {"tiny item stays visible",
       breakdown("999.96", "0.04", "0", "1000"),
       {{"Malzeme (Filament)", 999, "%100,0", "999,96 TL"}, {"Elle İşçilik", 1, "%0,0", "0,04 TL"}}},
      {"optional item after the fixed five",
       breakdown("30", "50", "20", "100"),
       {{"Malzeme (Filament)", 300, "%30,0", "30,00 TL"},
        {"Elle İşçilik", 500, "%50,0", "50,00 TL"},
        {"Paketleme ve Kargo", 200, "%20,0", "20,00 TL"}}},
      {"zero subtotal", breakdown("0", "0", "0", "0"), {}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const auto entries = CostBreakdownBars::entriesOf(item.input);
    ASSERT_EQ(entries.size(), item.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& [label, weight, share, amount] = item.entries[i];
      EXPECT_EQ(entries[i].label, QString::fromUtf8(label));
      EXPECT_EQ(entries[i].weight, weight);
      EXPECT_EQ(entries[i].share, QString::fromUtf8(share));
      EXPECT_EQ(entries[i].amountText, QString::fromUtf8(amount));
    }
  }
}

// Each label is expected to map to a fixed colour; the last case checks a label that is not among
// the cost items listed above.
TEST(CostBreakdownBarsTest, ColoursFollowTheFirstMatchingWord) {
  const struct {
    const char* label;
    QRgb color;
  } cases[] = {
      {"Malzeme (Filament)", 0xD97706}, {"Yazıcı Amortismanı", 0x0F766E},
      {"Elle İşçilik", 0x2563EB},       {"Elektrik", 0x7C3AED},
      {"Sarf Parçaları", 0x6B7280},     {"Ek Donanım (Vida/Mıknatıs)", 0x0284C7},
      {"Genel Sabit Gider", 0x0D9488},  {"Paketleme ve Kargo", 0x475569},
      {"Makine Gözetim", 0x5B6572},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.label);
    // Masking with 0xFFFFFF drops the alpha byte, so only the RGB part of the colour is compared.
    EXPECT_EQ(CostBreakdownBars::colorFor(QString::fromUtf8(item.label)).rgb() & 0xFFFFFF, item.color);
  }
}

// The same widget is reused for both breakdowns, so setBreakdown must hide the empty label and
// rebuild the legend from scratch each time.
TEST(CostBreakdownBarsTest, ShowsTheEmptyTextOrOneLegendLinePerItem) {
  CostBreakdownBars bars;
  bars.setBreakdown(breakdown("0", "0", "0", "0"));
  EXPECT_FALSE(bars.findChild<QLabel*>(u"breakdownEmpty"_s)->isHidden());
  EXPECT_TRUE(bars.findChildren<QWidget*>(u"legendLine"_s).isEmpty());
  EXPECT_EQ(bars.findChild<QLabel*>(u"breakdownEmpty"_s)->text(), u"Maliyet kalemi henüz girilmedi."_s);

  bars.setBreakdown(breakdown("50", "0", "0", "50"));
  EXPECT_TRUE(bars.findChild<QLabel*>(u"breakdownEmpty"_s)->isHidden());
  const auto shares = bars.findChildren<QLabel*>(u"legendShare"_s);
  ASSERT_EQ(shares.size(), 1);
  EXPECT_EQ(shares[0]->text(), u"%100,0"_s);
}

}  // namespace
}  // namespace plivan
