/*
 * Tests the calculator controller over the database built by CalculatorFixture: start values on an
 * empty database, loading settings, printers and materials, recalculation on edits, adding and
 * removing rows, spool pricing, slicer-file import, saving jobs with stock deduction, and proposal
 * records. Results are read through lastResult(), grossPriceText() and the messages_ list the
 * fixture fills. Table-driven tests run every case on one controller, so each case starts from the
 * state the previous one left and the expected prices are cumulative.
 */
#include "ui/screens/calculator/calculator_controller.h"

#include "base/money/money_utils.h"
#include "calculator_fixture.h"
#include "core/calculation/calculation_snapshots.h"
#include "core/calculation/print_job_converter.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_repository.h"
#include "data/repositories/stock_movement_repository.h"

#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using Field = CalculatorField;
using Kind = CalculatorMessageKind;
using namespace Qt::StringLiterals;

class CalculatorControllerTest : public test::CalculatorFixture {};

TEST_F(CalculatorControllerTest, EmptyDatabaseKeepsThePlaceholderPrinterAndPricesTheStartValues) {
  CalculatorController& c = controller();
  ASSERT_NE(c.selectedPrinter(), nullptr);
  EXPECT_EQ(c.selectedPrinter()->name, u"Bambu Lab P1S"_s);
  ASSERT_TRUE(c.lastResult());
  // 65 material + 7 electricity + 68.50 depreciation + 50 labour = 190.50; / 0.9; + 50 % markup
  EXPECT_EQ(c.lastResult()->breakdown.subtotal, Decimal::parse("190.50"));
  EXPECT_EQ(c.lastResult()->breakdown.riskCost, Decimal::parse("211.67"));
  // 211.67 × 1.5 = 317.505, shown rounded to two decimals with a comma separator and a TL suffix.
  EXPECT_EQ(grossPriceText(), u"317,51 TL"_s);
  EXPECT_TRUE(c.errorText().isEmpty());
}

TEST_F(CalculatorControllerTest, LoadingTakesSettingsPrintersAndTheFirstMaterial) {
  AppSettingsEntity settings;
  settings.electricityKwhPrice = 4.255;
  settings.defaultLaborHourlyRate = 150;
  settings.isVatEnabled = true;
  settings.vatRate = 0.18;
  settings.isMarketplaceEnabled = true;
  settings.commissionRate = 0.215;
  settings.fixedFee = 7.5;
  settings.commissionBase = QStringLiteral("vatIncluded");
  AppSettingsRepository(*database_, clock_).saveSettings(settings);
  PrinterEntity printer;
  printer.id = QStringLiteral("p1");
  printer.name = QStringLiteral("Atölye Yazıcısı");
  printer.powerWatts = 120;
  printer.purchasePrice = 10000;
  printer.lifespanHours = 2000;
  PrinterRepository(*database_, clock_).insert(printer);
  addMaterial(QStringLiteral("m-old"), QStringLiteral("Eski"), QStringLiteral("Mavi"), 500, 1000, 10);
  addMaterial(QStringLiteral("m-new"), QStringLiteral("Yeni"), QStringLiteral("Yeşil"), 700, 750, 0);

  CalculatorController& c = controller();
  // The stored 4.255 is shown with two decimals and a comma, as 4,25.
  EXPECT_EQ(c.text(Field::electricityPrice), u"4,25"_s);
  EXPECT_EQ(c.text(Field::laborRate), u"150,00"_s);
  EXPECT_TRUE(c.isVatEnabled());
  EXPECT_EQ(c.text(Field::vatPercent), u"18"_s);
  EXPECT_TRUE(c.isMarketplaceEnabled());
  // A rate of 0.215 is 21.5 percent, shown as a whole number, 22.
  EXPECT_EQ(c.text(Field::commissionPercent), u"22"_s);
  EXPECT_EQ(c.text(Field::fixedFee), u"7,50"_s);
  EXPECT_EQ(c.commissionBase(), CommissionBase::vatIncluded);
  EXPECT_EQ(c.text(Field::failureRate), u"10"_s);  // not a setting: left alone
  ASSERT_EQ(c.printers().size(), 1u);
  EXPECT_EQ(c.selectedPrinter()->id, u"p1"_s);
  const FilamentRowModel& row = c.filamentRows().front();
  ASSERT_TRUE(row.material);
  // The row takes m-new, not m-old, although m-old was added first.
  EXPECT_EQ(row.material->id, u"m-new"_s);
  EXPECT_EQ(row.colorLabel, u"Yeşil"_s);
  // Consistent with 700 for 750 g priced per 1000 g: 700 ÷ 750 × 1000 = 933,33.
  EXPECT_EQ(row.priceText, u"933,33"_s);
  EXPECT_EQ(row.gramsText, u"100"_s);

  // After a sync the stored settings win over what the user typed.
  c.setText(Field::electricityPrice, QStringLiteral("9"));
  c.setText(Field::printTime, QStringLiteral("3"));
  c.reloadFromDatabase();
  // The electricity price reverts to the stored 4,25, but the print time is not a setting and
  // keeps the typed 3.
  EXPECT_EQ(c.text(Field::electricityPrice), u"4,25"_s);
  EXPECT_EQ(c.text(Field::printTime), u"3"_s);
}

TEST_F(CalculatorControllerTest, EditsRecalculateAndAFailureKeepsTheLastResult) {
  CalculatorController& c = controller();
  struct Case {
    const char* name;
    std::function<void(CalculatorController&)> edit;
    const char* gross;
    const char* error;
  };
  // Each case edits the same controller, so every expected gross includes all earlier edits; an
  // empty price is read as 0 rather than refused.
  const Case cases[] = {
      {"more grams", [](auto& ctl) { ctl.setFilamentGrams(0, QStringLiteral("200")); }, "425,84 TL", ""},
      {"margin mode", [](auto& ctl) { ctl.setMarkupMode(false); }, "567,78 TL", ""},
      {"vat on", [](auto& ctl) { ctl.setVatEnabled(true); }, "681,34 TL", ""},
      {"empty price counts as 0", [](auto& ctl) { ctl.setFilamentPrice(0, QString()); }, "334,66 TL", ""},
      {"failure 100", [](auto& ctl) { ctl.setText(Field::failureRate, QStringLiteral("100")); }, "334,66 TL",
       "Hata oranı %100 veya üzeri olamaz."},
      {"failure 0 recovers", [](auto& ctl) { ctl.setText(Field::failureRate, QStringLiteral("0")); },
       "301,20 TL", ""},
      {"job name does not recalculate", [](auto& ctl) { ctl.setText(Field::jobName, QStringLiteral("x")); },
       "301,20 TL", ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    item.edit(c);
    // The printed gross stays unchanged after the job-name edit, because that field does not feed
    // the calculation.
    EXPECT_EQ(grossPriceText(), QString::fromUtf8(item.gross));
    EXPECT_EQ(c.errorText(), QString::fromUtf8(item.error));
  }
}

TEST_F(CalculatorControllerTest, RowsAreAddedAndRemovedWithTheirStartValues) {
  HardwarePresetEntity preset;
  preset.id = QStringLiteral("h1");
  preset.name = QStringLiteral("Mıknatıs 6x2");
  preset.unitPrice = 2.25;
  CalculatorController& c = controller();
  c.addFilamentRow();
  ASSERT_EQ(c.filamentRows().size(), 2u);
  // A new filament row starts with the placeholder colour label, 50 g and a price of 600,00.
  EXPECT_EQ(c.filamentRows()[1].colorLabel, u"Renk"_s);
  EXPECT_EQ(c.filamentRows()[1].gramsText, u"50"_s);
  EXPECT_EQ(c.filamentRows()[1].priceText, u"600,00"_s);
  c.removeFilamentRow(0);
  // The second removal is ignored because the controller keeps at least one filament row.
  c.removeFilamentRow(0);  // the last row stays
  ASSERT_EQ(c.filamentRows().size(), 1u);
  EXPECT_EQ(c.filamentRows()[0].colorLabel, u"Renk"_s);

  c.addHardwareRow();
  ASSERT_EQ(c.hardwareRows().size(), 1u);
  // With no hardware presets, a new hardware row gets a built-in default of 4 pieces at 1,50 each,
  // so the hardware cost is 4 × 1.50 = 6.00.
  EXPECT_EQ(c.hardwareRows()[0].name, u"M3 Vida"_s);
  EXPECT_EQ(c.hardwareRows()[0].quantityText, u"4"_s);
  EXPECT_EQ(c.hardwareRows()[0].unitPriceText, u"1,50"_s);
  EXPECT_EQ(c.lastResult()->breakdown.hardwareCost, Decimal::parse("6.00"));
  // A quantity of 0 is accepted without an error message and makes the hardware cost zero.
  c.setHardwareQuantity(0, QStringLiteral("0"));  // ignored, not refused
  EXPECT_TRUE(c.errorText().isEmpty());
  EXPECT_TRUE(c.lastResult()->breakdown.hardwareCost.isZero());
  c.removeHardwareRow(0);
  EXPECT_TRUE(c.hardwareRows().empty());

  HardwarePresetRepository(*database_, clock_).insert(preset);
  // The preset only becomes visible after the reload, and later hardware rows take it instead of
  // the built-in default.
  c.reloadFromDatabase();
  c.addHardwareRow();
  EXPECT_EQ(c.hardwareRows()[0].name, u"Mıknatıs 6x2"_s);
  EXPECT_EQ(c.hardwareRows()[0].unitPriceText, u"2,25"_s);
}

TEST_F(CalculatorControllerTest, SpoolsOfferTheirPriceUnlessThePriceWasTyped) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA"), QStringLiteral("Siyah"), 650);
  addMaterial(QStringLiteral("m0"), QStringLiteral("Boş"), QStringLiteral("Gri"), 400, 0, 5);
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 800, 720.0);
  CalculatorController& c = controller();
  // The only active spool of the material is chosen and prices the row.
  ASSERT_TRUE(c.filamentRows()[0].spool);
  EXPECT_EQ(c.filamentRows()[0].spool->spool.id, spool.spool.id);
  // Consistent with the spool's 720 for 800 g priced per 1000 g: 720 ÷ 800 × 1000 = 900,00.
  EXPECT_EQ(c.filamentRows()[0].priceText, u"900,00"_s);

  c.chooseSpool(0, QString());
  c.setFilamentPrice(0, QStringLiteral("555"));
  // Typing 555 marks the price as typed, so choosing the spool again leaves 555 instead of
  // repricing to 900,00.
  c.chooseSpool(0, spool.spool.id);
  EXPECT_EQ(c.filamentRows()[0].priceText, u"555"_s);

  c.chooseMaterial(0, QStringLiteral("m0"));  // spool weight 0
  // m0 has no spools, so the row has no spool to choose and its price drops to 0,00.
  EXPECT_EQ(c.filamentRows()[0].priceText, u"0,00"_s);
  EXPECT_FALSE(c.filamentRows()[0].spool);
  EXPECT_TRUE(c.filamentRows()[0].spools.empty());
  c.chooseMaterial(0, QStringLiteral("m1"));  // typed flag cleared: the spool prices again
  EXPECT_EQ(c.filamentRows()[0].priceText, u"900,00"_s);
  // An empty material id clears the material and its spool list.
  c.chooseMaterial(0, QString());
  EXPECT_FALSE(c.filamentRows()[0].material);
  EXPECT_TRUE(c.filamentRows()[0].spools.empty());
}

TEST_F(CalculatorControllerTest, ImportsSlicerFilesAndAppliesThem) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA"), QStringLiteral("Turuncu"), 800);
  CalculatorController& c = controller();
  struct Case {
    const char* fixture;
    const char* name;
    std::vector<const char*> grams;
    const char* printTime;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"two_extruder.gcode",
       "two.gcode",
       {"10,50", "2,25"},
       "1,50",
       "PrusaSlicer",
       "Dilimleyici değerleri aktarıldı. Gram ve süreleri dilediğiniz gibi düzenleyebilirsiniz."},
      {"plate.3mf",
       "plate.3mf",
       {"15,75"},
       "1,50",
       "Bambu Studio",
       "Dilimleyici değerleri aktarıldı. Gram ve süreleri dilediğiniz gibi düzenleyebilirsiniz."},
      {"flashprint.gx",
       "KUTU.GX",
       {"3,68"},
       "1,00",
       "FlashPrint",
       "Dosya değerleri aktarıldı. Gramaj uzunluktan tahmindir (~ yaklaşık); dilediğiniz gibi "
       "düzenleyebilirsiniz."},
      {"box_10cm3.stl",
       "PART.STL",
       {"2,48"},
       "",
       "stl",
       "Dosya değerleri aktarıldı. Süreyi dilimleyiciden girmeniz gerekir."},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.fixture);
    while (c.filamentRows().size() > 1) c.removeFilamentRow(1);
    messages_.clear();
    importFile(sample(QString::fromUtf8(item.fixture), QString::fromUtf8(item.name)));
    // On failure the first collected message is printed, which names why the import did not
    // produce a pending result.
    ASSERT_TRUE(c.pendingImport()) << (messages_.empty() ? "" : messages_[0].second.toStdString());
    EXPECT_FALSE(c.isImporting());
    // Applying turns the pending import into rows and times; until then the rows are unchanged.
    c.applyPendingImport();
    EXPECT_FALSE(c.pendingImport());
    // One row is made per filament weight in the file, two for the two-extruder G-code.
    ASSERT_EQ(c.filamentRows().size(), item.grams.size());
    for (std::size_t i = 0; i < item.grams.size(); ++i) {
      EXPECT_EQ(c.filamentRows()[i].gramsText, QString::fromUtf8(item.grams[i]));
      // Every row takes the one material there is.
      ASSERT_TRUE(c.filamentRows()[i].material);
      EXPECT_EQ(c.filamentRows()[i].colorLabel, u"Turuncu"_s);
      EXPECT_EQ(c.filamentRows()[i].priceText, u"800,00"_s);
    }
    EXPECT_EQ(c.text(Field::printTime), QString::fromUtf8(item.printTime));
    ASSERT_TRUE(c.importSource());
    // importSource keeps the name the file was imported under, including its case, such as
    // PART.STL.
    EXPECT_EQ(c.importSource()->fileName, QString::fromUtf8(item.name));
    EXPECT_EQ(c.importSource()->sourceType, QString::fromUtf8(item.source));
    ASSERT_FALSE(messages_.empty());
    // Only the last message is checked; the wording differs for length-based estimates
    // (FlashPrint) and for STL files, which carry no print time.
    EXPECT_EQ(messages_.back().second, QString::fromUtf8(item.message));
  }
  // An STL without a time prices electricity and depreciation at 0.
  EXPECT_TRUE(c.lastResult()->breakdown.electricityCost.isZero());
  EXPECT_TRUE(c.lastResult()->breakdown.depreciationCost.isZero());
}

TEST_F(CalculatorControllerTest, StlInfillReweighsThePendingModel) {
  CalculatorController& c = controller();
  importFile(sample(QStringLiteral("box_10cm3.stl"), QStringLiteral("box.stl")));
  ASSERT_TRUE(c.pendingImport());
  EXPECT_EQ(c.text(Field::stlInfill), u"20"_s);
  const struct {
    const char* infill;
    const char* grams;
  } cases[] = {{"20", "2.48"}, {"abc", "2.48"}, {"150", "12.4"}, {"50,5", "6.26"}, {"0", "0"}, {"", "2.48"}};
  for (const auto& item : cases) {
    SCOPED_TRACE(item.infill);
    // Setting x first guarantees a change is signalled even when a case repeats the previous
    // value.
    c.setText(Field::stlInfill, QStringLiteral("x"));
    c.setText(Field::stlInfill, QString::fromUtf8(item.infill));
    EXPECT_EQ(c.pendingImport()->totalWeightGrams().toStdString(), item.grams);
    ASSERT_EQ(c.pendingImport()->filamentWeights().size(), 1u);
    EXPECT_EQ(c.pendingImport()->filamentWeights()[0].toStdString(), item.grams);
  }
  // Dropping the pending import also forgets its source.
  c.dropPendingImport();
  EXPECT_FALSE(c.pendingImport());
  EXPECT_FALSE(c.importSource());
}

TEST_F(CalculatorControllerTest, RefusedAndUnreadableFilesEndInARedMessage) {
  CalculatorController& c = controller();
  const struct {
    QString path;
    QString message;
  } cases[] = {
      {dir_.filePath(QStringLiteral("model.obj")),
       QStringLiteral("Yalnızca .gcode, .3mf, .bgcode, .gx ve .stl uzantılı dosyalar desteklenir.")},
      {dir_.filePath(QStringLiteral("missing.gcode")),
       QStringLiteral("Dosya bulunamadı: ") + dir_.filePath(QStringLiteral("missing.gcode"))},
  };
  for (const auto& item : cases) {
    messages_.clear();
    importFile(item.path);
    // Each refused path produces exactly one error message, leaves nothing pending and does not
    // leave the controller importing.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, Kind::error);
    EXPECT_EQ(messages_[0].second, item.message);
    EXPECT_FALSE(c.pendingImport());
    EXPECT_FALSE(c.isImporting());
  }
}

TEST_F(CalculatorControllerTest, SharedFilesAreImported) {
  CalculatorController& c = controller();
  const QString path = sample(QStringLiteral("benchy.gcode"), QStringLiteral("benchy.gcode"));
  sharedFiles_.importFile(path);
  // The shared-file import completes asynchronously, so the test waits up to 5000 ms for the
  // pending result.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.pendingImport().has_value(); }, 5000));
  EXPECT_EQ(c.pendingImport()->fileName(), u"benchy.gcode"_s);
}

TEST_F(CalculatorControllerTest, SavingWithoutSpoolsFreezesTheJob) {
  CalculatorController& c = controller();
  importFile(sample(QStringLiteral("benchy.gcode"), QStringLiteral("benchy.gcode")));
  c.applyPendingImport();
  c.setText(Field::jobName, QStringLiteral("  Dişli Kutusu "));
  c.setText(Field::customer, QStringLiteral(" Ayşe "));
  messages_.clear();
  // No material has spools here, so the job is saved frozen and no stock movement is written.
  ASSERT_TRUE(c.saveJob());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].first, Kind::success);
  EXPECT_EQ(messages_[0].second, u"Baskı işi ve hesap dondurulmuş olarak kaydedildi."_s);

  const auto jobs = PrintJobRepository(*database_, clock_).getAll();
  ASSERT_EQ(jobs.size(), 1u);
  const PrintJobEntity& job = jobs[0];
  // Job and customer names are trimmed before saving.
  EXPECT_EQ(job.jobName, u"Dişli Kutusu"_s);
  EXPECT_EQ(job.customerName.value_or(QString()), u"Ayşe"_s);
  EXPECT_EQ(job.printerName, u"Bambu Lab P1S"_s);
  EXPECT_EQ(job.printerId.value_or(QString()), u"seed_printer_1"_s);
  EXPECT_DOUBLE_EQ(job.printTimeHours, 2.25);
  EXPECT_DOUBLE_EQ(job.manualLaborHours, 0.5);
  EXPECT_DOUBLE_EQ(job.totalFilamentGrams, 42.5);
  EXPECT_DOUBLE_EQ(job.failureRate, 0.1);
  EXPECT_EQ(job.sourceFileName.value_or(QString()), u"benchy.gcode"_s);
  EXPECT_EQ(job.sourceType.value_or(QString()), u"PrusaSlicer"_s);
  // The input snapshot stores the field texts as displayed, with comma decimals, not the parsed
  // numbers.
  EXPECT_EQ(
      job.inputSnapshotJson.toStdString(),
      R"({"jobName":"Dişli Kutusu","customerName":"Ayşe","printerName":"Bambu Lab P1S",)"
      R"("printTimeHours":"2,25","manualLaborHours":"0,5","electricityPrice":"3,50","laborRate":"100,00",)"
      R"("failureRate":"10","isMarkup":true,"targetProfit":"50","isVat":false,"isMarketplace":false})");
  // The stored result snapshot's gross price matches the current result at two decimals.
  EXPECT_EQ(PrintJobConverter::resultSnapshot(job).value(u"grossPrice"_s),
            QString::fromStdString(c.lastResult()->grossPrice.toFixed(2)));
  EXPECT_TRUE(StockMovementRepository(*database_, clock_).getAllForJob(job.id).empty());
}

TEST_F(CalculatorControllerTest, SavingTwoRowsOnOneSpoolDeductsTheirSumOnce) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA"), QStringLiteral("Siyah"), 650);
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000);
  CalculatorController& c = controller();
  c.addFilamentRow();
  c.setFilamentGrams(0, QStringLiteral("12,5"));
  c.setFilamentGrams(1, QStringLiteral("7.5"));
  // The second row picks up the material's only spool as well, so both rows draw on one spool.
  ASSERT_TRUE(c.filamentRows()[1].spool);
  QStringList asked;
  c.setStockConfirmation([&](const QStringList& warnings) {
    asked = warnings;
    return true;
  });
  ASSERT_TRUE(c.saveJob());
  // The comma in 12,5 and the dot in 7.5 are both read as decimals; 12.5 + 7.5 = 20 g against 1000
  // g left needs no confirmation.
  EXPECT_TRUE(asked.isEmpty());  // plenty left: no dialog
  EXPECT_EQ(messages_.back().second, u"Baskı işi kaydedildi ve stoktan düşüldü."_s);
  const auto jobs = PrintJobRepository(*database_, clock_).getAll();
  ASSERT_EQ(jobs.size(), 1u);
  const auto movements = StockMovementRepository(*database_, clock_).getAllForJob(jobs[0].id);
  ASSERT_EQ(movements.size(), 1u);
  // The two rows on the same spool produce one movement for their combined 20 g, not one per row.
  EXPECT_DOUBLE_EQ(movements[0].grams, -20.0);
  EXPECT_EQ(movements[0].notes.value_or(QString()), u"Baskı işi: Yeni 3D Baskı İşi (20.0 g)"_s);
  // The rows show the new remaining amount.
  EXPECT_DOUBLE_EQ(c.filamentRows()[0].spool->remainingGrams, 980.0);
}

TEST_F(CalculatorControllerTest, TheStockQuestionDecidesWhetherAShortSaveHappens) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA"), QStringLiteral("Siyah"), 650);
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 80);
  CalculatorController& c = controller();
  c.setFilamentGrams(0, QStringLiteral("120"));
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    QStringList asked;
    c.setStockConfirmation([&](const QStringList& warnings) {
      asked = warnings;
      return confirm;
    });
    // 120 g are needed against 80 g left, so the confirmation is asked on both attempts; the
    // answer alone decides whether the job is saved.
    EXPECT_EQ(c.saveJob(), confirm);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], u"Filament #"_s + spool.spool.shortId() +
                            u" (Filament) için yetersiz stok! Gereken: 120.0 g, Kalan: 80.0 g."_s);
    EXPECT_EQ(PrintJobRepository(*database_, clock_).getAll().size(), confirm ? 1u : 0u);
  }
  // Only the confirmed save deducted, so 80 − 120 = −40: a confirmed short save lets the stock go
  // negative.
  EXPECT_DOUBLE_EQ(StockMovementRepository(*database_, clock_).getRemainingGrams(spool.spool.id), -40.0);
}

TEST_F(CalculatorControllerTest, TheProposalRecordIsBuiltButNotStored) {
  CalculatorController& c = controller();
  c.setText(Field::jobName, QStringLiteral("  "));
  const auto record = c.proposalRecord();
  ASSERT_TRUE(record);
  // A blank job name falls back to a default title in the record, while the snapshot below keeps
  // the name empty.
  EXPECT_EQ(record->jobName, u"3D Baskı Teklifi"_s);
  EXPECT_EQ(record->printerName, u"Bambu Lab P1S"_s);
  EXPECT_EQ(record->inputSnapshotJson.toStdString(),
            R"({"jobName":"","customerName":"","printerName":"Bambu Lab P1S"})");
  EXPECT_DOUBLE_EQ(record->sellingPriceGross, c.lastResult()->grossPrice.toDouble());
  // Building the proposal record writes nothing to the print-job table.
  EXPECT_TRUE(PrintJobRepository(*database_, clock_).getAll().empty());
}

}  // namespace
}  // namespace plivan
