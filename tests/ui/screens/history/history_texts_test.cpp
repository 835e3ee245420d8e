/*
 * Checks the wording HistoryTexts produces for the details dialog, the cards, the delete message
 * and the CSV file name, starting from the fixture's makeJob. Detail rows are flattened into label
 * = value strings so that whole lists can be compared at once. Table-driven cases walk through
 * rounding and threshold edges, and each failure is labelled with its input.
 */
#include "ui/screens/history/history_texts.h"

#include "history_fixture.h"
#include "ui/screens/history/history_job_model.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

QStringList rowTexts(const PrintJobEntity& job) {
  QStringList texts;
  // Each row becomes its label, an equals sign and its value, so lists compare as plain strings.
  for (const HistoryDetailRow& row : HistoryTexts::detailRows(job)) texts << row.label + u" = "_s + row.value;
  return texts;
}

QString rowValue(const PrintJobEntity& job, const QString& label) {
  for (const HistoryDetailRow& row : HistoryTexts::detailRows(job)) {
    if (row.label == label) return row.value;
  }
  // No real value matches this marker, so a missing label fails with a readable mismatch.
  return u"<none>"_s;
}

PrintJobEntity job() {
  // Gross 120, net 100 and the VAT text 20.00 come from makeJob's defaults.
  return test::HistoryFixture::makeJob(u"1"_s, u"Vazo"_s, LocalDateTime(2025, 3, 14, 9, 7));
}

TEST(HistoryTextsTest, PrintTimeShowsHoursAndRoundedMinutes) {
  struct Case {
    double hours;
    const char16_t* shown;
  };
  // 0.999 hours is 59.94 minutes, which rounds to 60 and shows as 1 hour 0 minutes, matching the
  // hours rounded to 1,00; 26 hours stays in hours instead of rolling into days.
  const Case cases[] = {
      {2.5, u"2,50 saat (2 sa 30 dk)"},
      {0.999, u"1,00 saat (1 sa 0 dk)"},
      // Minutes round to the nearest: 30.4 down, 30.6 up.
      {30.4 / 60.0, u"0,51 saat (0 sa 30 dk)"},
      {30.6 / 60.0, u"0,51 saat (0 sa 31 dk)"},
      {0.0, u"0,00 saat (0 sa 0 dk)"},
      {26.0, u"26,00 saat (26 sa 0 dk)"},
  };
  for (const Case& c : cases) {
    PrintJobEntity entity = job();
    entity.printTimeHours = c.hours;
    EXPECT_EQ(rowValue(entity, u"Baskı Süresi"_s), QString::fromUtf16(c.shown)) << c.hours;
  }
}

TEST(HistoryTextsTest, PriceRowsFollowTheSnapshotVatAndThePriceDifference) {
  struct Case {
    const char* label;
    double gross;
    double net;
    QString snapshot;  // the whole result snapshot text
    QStringList priceRows;
  };
  const QString single = u"Satış Fiyatı"_s;
  const QString withVat = u"Satış Fiyatı (KDV Dahil)"_s;
  // The expected rows in each case are those between the total cost row and the net profit row,
  // and a single price row means no VAT split. Without a readable snapshot amount, VAT falls back
  // to gross minus net, as in 120 − 100 = 20 and 118 − 100 = 18.
  const Case cases[] = {
      {"no VAT saved", 100, 100, uR"({"vatAmount":"0.00"})"_s, {single + u" = 100,00 TL"_s}},
      {"snapshot VAT",
       120,
       100,
       uR"({"vatAmount":"20.00"})"_s,
       {withVat + u" = 120,00 TL"_s, u"  • KDV Hariç = 100,00 TL"_s, u"  • KDV = 20,00 TL"_s}},
      {"comma in the snapshot",
       120,
       100,
       uR"({"vatAmount":"19,50"})"_s,
       {withVat + u" = 120,00 TL"_s, u"  • KDV Hariç = 100,00 TL"_s, u"  • KDV = 19,50 TL"_s}},
      {"damaged snapshot, gross above net",
       120,
       100,
       u"not json"_s,
       {withVat + u" = 120,00 TL"_s, u"  • KDV Hariç = 100,00 TL"_s, u"  • KDV = 20,00 TL"_s}},
      {"snapshot not an object",
       118,
       100,
       u"[1,2]"_s,
       {withVat + u" = 118,00 TL"_s, u"  • KDV Hariç = 100,00 TL"_s, u"  • KDV = 18,00 TL"_s}},
      {"unreadable VAT text", 100, 100, uR"({"vatAmount":"yok"})"_s, {single + u" = 100,00 TL"_s}},
      // The 0.001 limit on the snapshot amount: at it no VAT, just above it VAT rows.
      {"VAT exactly 0.001", 100, 100, uR"({"vatAmount":"0.001"})"_s, {single + u" = 100,00 TL"_s}},
      {"VAT just above 0.001",
       100,
       100,
       uR"({"vatAmount":"0.0011"})"_s,
       {withVat + u" = 100,00 TL"_s, u"  • KDV Hariç = 100,00 TL"_s, u"  • KDV = 0,00 TL"_s}},
      // The 0.01 limit on gross minus net without a snapshot amount (100.01 − 100 is a hair above
      // 0.01 in binary and still counts as one kuruş).
      {"prices 0.01 apart", 100.01, 100, uR"({})"_s, {single + u" = 100,00 TL"_s}},
      {"prices 0.011 apart",
       100.011,
       100,
       uR"({})"_s,
       {withVat + u" = 100,01 TL"_s, u"  • KDV Hariç = 100,00 TL"_s, u"  • KDV = 0,01 TL"_s}},
  };
  for (const Case& c : cases) {
    PrintJobEntity entity = job();
    entity.sellingPriceGross = c.gross;
    entity.sellingPriceNet = c.net;
    entity.resultSnapshotJson = c.snapshot;
    const QStringList rows = rowTexts(entity);
    // The rows are found by their text, so the checks hold wherever the price rows sit between
    // these two.
    const auto first = rows.indexOf(u"Toplam Maliyet (Risk Dahil) = 58,32 TL"_s);
    const auto profit = rows.indexOf(u"Net Kâr = 25,00 TL"_s);
    ASSERT_GE(first, 0) << c.label;
    ASSERT_GT(profit, first) << c.label;
    EXPECT_EQ(rows.mid(first + 1, profit - first - 1), c.priceRows) << c.label;
  }
}

TEST(HistoryTextsTest, DetailRowsComeFromTheColumnsNotTheSnapshot) {
  PrintJobEntity entity = job();
  // The snapshot's subtotal and profit differ from the columns, and the expected rows show the
  // column values, while VAT still comes from the snapshot.
  entity.resultSnapshotJson = uR"({"vatAmount":"20.00","subtotal":"999.99","netProfit":"1.00"})"_s;
  const QStringList expected{
      u"Baskı Süresi = 2,50 saat (2 sa 30 dk)"_s,
      u"Toplam Filament = 42,50 gram"_s,
      u"Elle İşçilik Süresi = 0,25 saat"_s,
      u"Hata Payı Oranı = %5,0"_s,
      u"Ara Toplam = 55,40 TL"_s,
      u"Toplam Maliyet (Risk Dahil) = 58,32 TL"_s,
      u"Satış Fiyatı (KDV Dahil) = 120,00 TL"_s,
      u"  • KDV Hariç = 100,00 TL"_s,
      u"  • KDV = 20,00 TL"_s,
      u"Net Kâr = 25,00 TL"_s,
      u"Kâr Marjı = %25,0"_s,
      u"Markup = %42,9"_s,
  };
  EXPECT_EQ(rowTexts(entity), expected);
  const auto rows = HistoryTexts::detailRows(entity);
  // Index 5 is the total cost row, 9 the net profit row and 10 the margin row, counted in the
  // expected list above.
  EXPECT_TRUE(rows[5].bold);
  EXPECT_TRUE(rows[9].bold && rows[9].profit);
  EXPECT_FALSE(rows[10].profit);
}

TEST(HistoryTextsTest, HeaderLinesShowCustomerAndSourceOnlyWhenSet) {
  PrintJobEntity entity = job();
  EXPECT_EQ(HistoryTexts::detailsHeader(entity),
            QStringList{u"Kayıt Tarihi: 14.03.2025 09:07 • Yazıcı: Bambu Lab P1S"_s});
  // Empty strings count as unset, which leaves only the date and printer line.
  entity.customerName = u""_s;
  entity.sourceFileName = u""_s;
  EXPECT_EQ(HistoryTexts::detailsHeader(entity).size(), 1);
  entity.customerName = u"Ayşe Yılmaz"_s;
  entity.sourceFileName = u"vazo.gcode"_s;
  EXPECT_EQ(HistoryTexts::detailsHeader(entity),
            (QStringList{u"Kayıt Tarihi: 14.03.2025 09:07 • Yazıcı: Bambu Lab P1S"_s,
                         u"Müşteri: Ayşe Yılmaz"_s, u"Kaynak Dosya: vazo.gcode (Dilimleyici)"_s}));
  // Without a source type the line shows a default word in brackets; once a type is set, it shows
  // the type itself.
  entity.sourceType = u"3mf"_s;
  EXPECT_EQ(HistoryTexts::detailsHeader(entity).last(), u"Kaynak Dosya: vazo.gcode (3mf)"_s);
  EXPECT_EQ(HistoryTexts::detailsTitle(entity), u"Vazo (Dondurulmuş Hesap)"_s);
}

TEST(HistoryTextsTest, CardTextsUsePlainNumbersWithoutThousandsPoints) {
  HistoryJobSummary summary;
  summary.jobName = u"Vazo"_s;
  summary.printerName = u"Ender 3"_s;
  summary.createdAt = LocalDateTime(2025, 1, 2, 3, 4);
  summary.printTimeHours = 12.25;
  summary.totalFilamentGrams = 1234.5;
  // 12.25 hours shows with one decimal as 12,3, and 1234.5 g rounds to 1235 with no thousands
  // separator.
  EXPECT_EQ(HistoryTexts::detailLine(summary), u"02.01.2025 03:04 • Ender 3 • 12,3 sa • 1235 g"_s);
  // 1234567.125 rounds to two decimals, ending in ,13.
  EXPECT_EQ(HistoryTexts::price(1234567.125), u"1234567,13 TL"_s);
  EXPECT_EQ(HistoryTexts::profitWide(250.5, 21.4), u"+250,50 TL Kâr (%21)"_s);
  // The margin rounds to a whole percent: 21.4 becomes 21 and 21.5 becomes 22.
  EXPECT_EQ(HistoryTexts::profitNarrow(250.5, 21.5), u"+250,50 TL (%22)"_s);
}

TEST(HistoryTextsTest, DeleteMessageNamesTheReturnedGramsOnlyAboveZero) {
  struct Case {
    double grams;
    const char16_t* text;
  };
  const Case cases[] = {
      {42.5, u"Vazo silindi. 43 g makaraya iade edildi."},
      {0.4, u"Vazo silindi. 0 g makaraya iade edildi."},
      {0.0, u"Vazo silindi."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistoryTexts::deletedMessage(u"Vazo"_s, c.grams), QString::fromUtf16(c.text));
  EXPECT_EQ(HistoryTexts::deleteNote(u"Vazo"_s), u"İş silindi: Vazo"_s);
}

TEST(HistoryTextsTest, CsvFileNameCarriesTheMinute) {
  // Seconds are dropped, not rounded: 09:05:59 gives 0905.
  EXPECT_EQ(HistoryTexts::csvFileName(LocalDateTime(2025, 3, 4, 9, 5, 59)),
            u"Plivan_Gecmis_20250304_0905.csv"_s);
}

}  // namespace
}  // namespace plivan
