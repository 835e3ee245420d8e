/*
 * Drives PrinterFormDialog through its accessors, using catalog JSON files written into a
 * temporary folder. The tests cover adding with default values, picking a model through the brand
 * and model lists or through search, editing an existing printer, the line that explains how
 * reliable a catalog power figure is, and falling back to manual entry when the catalog cannot be
 * used. The fixture's open() builds the dialog with a save callback that appends to `saved_`,
 * shows it, and waits until the catalog has finished loading. Every save, whether from a button
 * click or a direct save() call, therefore shows up in `saved_`.
 */
#include "ui/dialogs/printer_form/printer_form_dialog.h"

#include "core/catalog/printer_catalog_service.h"
#include "support/run_task.h"
#include "support/test_clock.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace plivan {
namespace {

// Three printers: one with a recommended and a maximum power from a third party, two without.
const char* const kCatalog = R"({
  "sema_surumu": 1,
  "yazicilar": [
    {"id": "bambu-lab-p1s", "marka": "Bambu Lab", "model": "P1S", "seri": "P1", "tip": "CoreXY",
     "yapi_hacmi": {"x": 256, "y": 256, "z": 250}, "varsayilan_nozul_mm": 0.4,
     "kaynak_adresi": "https://example.org/p1s", "kaynak_tarihi": "2026-12"},
    {"id": "creality-cr-10s", "marka": "Creality", "model": "CR-10S", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 300, "y": 300, "z": 400}, "varsayilan_nozul_mm": 1,
     "maksimum_guc_w": 360, "guc_turu": "guc_kaynagi", "dogrulama": "ucuncu_taraf",
     "onerilen_ortalama_guc_w": 150.4,
     "kaynak_adresi": "https://example.org/cr10s", "kaynak_tarihi": "2022-12"},
    {"id": "creality-k1", "marka": "Creality", "model": "K1", "tip": "CoreXY",
     "yapi_hacmi": {"x": 220, "y": 220, "z": 250.5}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 350, "guc_turu": "nominal",
     "kaynak_adresi": "https://example.org/k1", "kaynak_tarihi": "2026-12"}
  ]
})";

class PrinterFormDialogTest : public ::testing::Test {
 protected:
  // A catalog service over a file of our own; `text` replaces the good catalog.
  PrinterCatalogService& catalog(const char* text = kCatalog) {
    // The file name includes the current number of services, for example yazicilar0.json and then
    // yazicilar1.json. This way each call writes a fresh file and earlier services keep their own.
    const QString path = dir_.filePath(QStringLiteral("yazicilar%1.json").arg(services_.size()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Each service is held by unique_ptr in `services_`, so the returned reference stays valid for
    // the whole test even when the vector grows.
    return *services_.emplace_back(std::make_unique<PrinterCatalogService>(path));
  }

  std::unique_ptr<PrinterFormDialog> open(std::optional<PrinterEntity> printer,
                                          PrinterCatalogService& service) {
    // The callback stores each saved printer in order and finishes immediately, so a click on save
    // completes without extra waiting.
    auto dialog = std::make_unique<PrinterFormDialog>(
        std::move(printer),
        [this](PrinterEntity saved) -> QCoro::Task<void> {
          saved_.push_back(std::move(saved));
          co_return;
        },
        service, clock_);
    dialog->show();
    // The catalog loads asynchronously. The dialog is returned only after loading ends, or after
    // the 10 s wait has failed the check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isCatalogLoading(); }, 10000));
    return dialog;
  }

  // Types ASCII key by key; other letters (ö, ı) have no key code in QTest and are put in as one edit.
  static void type(PlivanTextField* field, const QString& text) {
    // The field is cleared first so the typed text replaces the old value instead of adding to it.
    field->lineEdit()->clear();
    // A text counts as ASCII only if every code unit is below 128. For example, "BAMBU p1" is
    // typed key by key, while a name containing ö is inserted in one edit.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    if (ascii) {
      QTest::keyClicks(field->lineEdit(), text);
    } else {
      field->lineEdit()->insert(text);
    }
  }

  // Picks a model through the two drop-down lists, as a person does.
  static void choose(PrinterFormDialog& dialog, const QString& brand, const QString& model) {
    QComboBox* brands = dialog.brandList();
    brands->setCurrentIndex(brands->findText(brand));
    // setCurrentIndex does not emit `activated`, which signals a user's choice. The signal is
    // emitted by hand so the dialog's handlers run. If the text is not found, findText gives -1,
    // which leaves no selection.
    emit brands->activated(brands->currentIndex());
    // An empty model means only the brand is chosen.
    if (model.isEmpty()) return;
    QComboBox* models = dialog.modelList();
    models->setCurrentIndex(models->findText(model));
    emit models->activated(models->currentIndex());
  }

  QTemporaryDir dir_;
  test::TestClock clock_;
  std::vector<std::unique_ptr<PrinterCatalogService>> services_;
  // Every printer passed to the save callback, in the order saved.
  std::vector<PrinterEntity> saved_;
};

TEST_F(PrinterFormDialogTest, AddingWithStartValuesSavesTheDefaults) {
  auto dialog = open(std::nullopt, catalog());
  EXPECT_EQ(dialog->title(), QStringLiteral("Yeni Yazıcı Ekle"));
  EXPECT_EQ(dialog->mode(), PrinterFormDialog::Mode::catalog);
  EXPECT_TRUE(dialog->catalogPicker()->isVisible());
  // The field shows a decimal comma, and saving yields 0.4.
  EXPECT_EQ(dialog->nozzleField()->text(), QStringLiteral("0,4"));
  EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("20000"));
  EXPECT_EQ(dialog->lifespanField()->text(), QStringLiteral("4000"));
  EXPECT_EQ(dialog->powerField()->lineEdit()->placeholderText(), QStringLiteral("Kendi ölçümünüzle girin"));

  // A blank name blocks saving without a word.
  type(dialog->nameField(), QStringLiteral("   "));
  // The name holds only spaces, so saving stores nothing and the dialog stays open.
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  EXPECT_TRUE(saved_.empty());
  EXPECT_TRUE(dialog->isVisible());

  // Leading and trailing spaces are dropped from the saved name.
  type(dialog->nameField(), QStringLiteral("  Atölye Yazıcısı "));
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EQ(saved_.size(), 1u);
  const PrinterEntity& p = saved_[0];
  EXPECT_EQ(p.name, QStringLiteral("Atölye Yazıcısı"));
  EXPECT_EQ(p.brandModel, QString());
  // The power field was left empty, so 200.0 is saved.
  EXPECT_EQ(p.powerWatts, 200.0);
  EXPECT_EQ(p.purchasePrice, 20000.0);
  EXPECT_EQ(p.lifespanHours, 4000.0);
  EXPECT_EQ(p.nozzleDiameter, 0.4);
  // Optional figures and notes that were never filled stay unset.
  EXPECT_FALSE(p.hourlyDepreciation || p.annualMaintenanceCost || p.annualWorkingHours || p.notes);
  EXPECT_FALSE(p.id.isEmpty());
  // A successful save accepts the dialog and hides it.
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PrinterFormDialogTest, CatalogModelsFillTheFieldsAndThePreview) {
  auto dialog = open(std::nullopt, catalog());
  EXPECT_EQ(dialog->brandList()->placeholderText(), QStringLiteral("Marka Seçin"));
  EXPECT_EQ(dialog->modelList()->placeholderText(), QStringLiteral("Önce marka seçin"));

  // Choosing a brand and then a model fills the form. The recommended average of 150.4 appears
  // rounded to "150", and the default nozzle of 1 appears as "1,0".
  choose(*dialog, QStringLiteral("Creality"), QStringLiteral("CR-10S"));
  EXPECT_EQ(dialog->modelList()->placeholderText(), QStringLiteral("Model Seçin"));
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Creality CR-10S"));
  EXPECT_EQ(dialog->brandField()->text(), QStringLiteral("Creality"));
  // The volume text joins the x, y and z sizes with a multiplication sign and adds "mm".
  EXPECT_EQ(dialog->volumeField()->text(), QStringLiteral("300 × 300 × 400 mm"));
  EXPECT_EQ(dialog->nozzleField()->text(), QStringLiteral("1,0"));
  EXPECT_EQ(dialog->powerField()->text(), QStringLiteral("150"));
  EXPECT_EQ(dialog->powerField()->lineEdit()->placeholderText(), QStringLiteral("150"));
  EXPECT_EQ(dialog->powerNote(), QStringLiteral("yaklaşık, tek kaynaktan"));
  EXPECT_TRUE(dialog->previewCard()->isVisible());
  EXPECT_EQ(dialog->previewCard()->title(), QStringLiteral("Creality CR-10S"));
  EXPECT_EQ(dialog->previewTag()->text(), QStringLiteral("Bed Slinger"));
  // The preview shows four lines: volume and nozzle (with a decimal point, unlike the field),
  // maximum power with its kind and verification, the recommended average, and the source with its
  // date.
  EXPECT_EQ(dialog->previewLines(),
            (QStringList{QStringLiteral("Yapı Hacmi: 300 × 300 × 400 mm  •  Varsayılan Nozul: 1.0 mm"),
                         QStringLiteral("Azami güç (anma): 360 W (güç kaynağı) • üçüncü taraf kaynağı"),
                         QStringLiteral("Önerilen ortalama güç: 150 W (yaklaşık, tek kaynaktan)"),
                         QStringLiteral("Kaynak: https://example.org/cr10s (2022-12)")}));

  // A model without a recommended power clears what stood in the power field.
  choose(*dialog, QStringLiteral("Creality"), QStringLiteral("K1"));
  // The chosen model has a maximum power but no average, so the field is emptied and both the
  // placeholder and the note ask for the user's own measurement.
  EXPECT_EQ(dialog->powerField()->text(), QString());
  EXPECT_EQ(dialog->powerField()->lineEdit()->placeholderText(), QStringLiteral("Kendi ölçümünüzle girin"));
  EXPECT_EQ(dialog->powerNote(), QStringLiteral("Kendi ölçümünüzle girin"));
  // A size of 250.5 keeps its fraction, while whole sizes print without one. The average line
  // states that the catalog has no official figure.
  EXPECT_EQ(dialog->previewLines(),
            (QStringList{QStringLiteral("Yapı Hacmi: 220 × 220 × 250.5 mm  •  Varsayılan Nozul: 0.4 mm"),
                         QStringLiteral("Azami güç (anma): 350 W (nominal)"),
                         QStringLiteral("Ortalama güç: Katalogda resmi veri yok (kendi ölçümünüzle girin)"),
                         QStringLiteral("Kaynak: https://example.org/k1 (2026-12)")}));
  // The model list shows the chosen model only under its own brand.
  choose(*dialog, QStringLiteral("Bambu Lab"), QString());
  // The model chosen earlier belongs to another brand, so the model list shows no current item.
  EXPECT_EQ(dialog->modelList()->currentIndex(), -1);

  // Switching to manual entry keeps every field; saving stores the default power and the volume
  // in the notes.
  QTest::mouseClick(dialog->customModeButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->mode(), PrinterFormDialog::Mode::custom);
  EXPECT_FALSE(dialog->catalogPicker()->isVisible());
  EXPECT_FALSE(dialog->previewCard()->isVisible());
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Creality K1"));
  // Saving from custom mode keeps the values the catalog filled in.
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EQ(saved_.size(), 1u);
  // The power field was empty, so the default 200.0 is saved. The brand field alone becomes
  // brandModel, and the volume goes into the notes.
  EXPECT_EQ(saved_[0].powerWatts, 200.0);
  EXPECT_EQ(saved_[0].nozzleDiameter, 0.4);
  EXPECT_EQ(saved_[0].brandModel, QStringLiteral("Creality"));
  EXPECT_EQ(saved_[0].notes, QStringLiteral("Yapı Hacmi: 220 × 220 × 250.5 mm"));
}

TEST_F(PrinterFormDialogTest, SearchListsMatchesAndSelectsOnClick) {
  auto dialog = open(std::nullopt, catalog());
  // A query with no match shows the no-results label and hides both the result list and the brand
  // list.
  type(dialog->searchField(), QStringLiteral("zzz"));
  EXPECT_TRUE(dialog->noResultsLabel()->isVisible());
  EXPECT_EQ(dialog->noResultsLabel()->text(), QStringLiteral("Eşleşen yazıcı modeli bulunamadı."));
  EXPECT_FALSE(dialog->resultList()->isVisible());
  EXPECT_FALSE(dialog->brandList()->isVisible());

  // Matching ignores case and accepts part of the model name, so this query finds exactly one
  // printer.
  type(dialog->searchField(), QStringLiteral("BAMBU p1"));
  ASSERT_EQ(dialog->resultList()->count(), 1);
  // Each result has two lines: the printer name, then the volume and the type.
  EXPECT_EQ(dialog->resultList()->item(0)->text(),
            QStringLiteral("Bambu Lab P1S\n256 × 256 × 250 mm • CoreXY"));
  // The click signal is emitted directly, as a mouse click on the item would emit it.
  dialog->resultList()->itemClicked(dialog->resultList()->item(0));
  ASSERT_TRUE(dialog->selectedItem());
  EXPECT_EQ(dialog->selectedItem()->id, QStringLiteral("bambu-lab-p1s"));
  // The selected result gets a check mark in front of its text.
  EXPECT_EQ(dialog->resultList()->item(0)->text(),
            QStringLiteral("✓ Bambu Lab P1S\n256 × 256 × 250 mm • CoreXY"));

  // A query of spaces alone counts as empty and brings the brand list back.
  type(dialog->searchField(), QStringLiteral("  "));
  EXPECT_TRUE(dialog->brandList()->isVisible());
}

TEST_F(PrinterFormDialogTest, EditingStartsByHandAndKeepsTheVolumeNoteOnce) {
  PrinterEntity printer;
  printer.id = QStringLiteral("1740000000000000");
  printer.name = QStringLiteral("Eski Yazıcı");
  printer.brandModel = QStringLiteral("Prusa MK4");
  printer.powerWatts = 120.6;
  printer.purchasePrice = 31999.5;
  printer.lifespanHours = 5000;
  printer.hourlyDepreciation = 1.256;
  printer.nozzleDiameter = 0.6;
  printer.notes = QStringLiteral("Raf 2 • Yapı Hacmi: 250 × 210 × 220 mm");
  auto dialog = open(printer, catalog());
  EXPECT_EQ(dialog->title(), QStringLiteral("Yazıcıyı Düzenle"));
  // Editing opens in custom mode. Catalog mode stays available.
  EXPECT_EQ(dialog->mode(), PrinterFormDialog::Mode::custom);
  EXPECT_FALSE(dialog->catalogPicker()->isVisible());
  EXPECT_TRUE(dialog->catalogModeButton()->isEnabled());
  struct Case {
    PlivanTextField* field;
    const char* text;
  };
  // These are the expected texts in each field. Power 120.6 shows as "121", price 31999.5 as
  // "32000", and depreciation 1.256 as "1,26". The volume field starts empty even though the notes
  // contain a volume.
  const Case starts[] = {{dialog->nameField(), "Eski Yazıcı"},
                         {dialog->brandField(), "Prusa MK4"},
                         {dialog->volumeField(), ""},
                         {dialog->powerField(), "121"},
                         {dialog->nozzleField(), "0,6"},
                         {dialog->priceField(), "32000"},
                         {dialog->lifespanField(), "5000"},
                         {dialog->depreciationField(), "1,26"},
                         {dialog->maintenanceField(), ""},
                         {dialog->workingHoursField(), ""},
                         {dialog->notesField(), "Raf 2 • Yapı Hacmi: 250 × 210 × 220 mm"}};
  // The field's label is printed with any mismatch, so a failure names the field.
  for (const Case& c : starts)
    EXPECT_EQ(c.field->text(), QString::fromUtf8(c.text)) << c.field->label().toStdString();
  // When editing, the power placeholder shows "200" instead of the hint to enter one's own
  // measurement.
  EXPECT_EQ(dialog->powerField()->lineEdit()->placeholderText(), QStringLiteral("200"));

  // This volume is already in the notes, so saving must not add it a second time.
  type(dialog->volumeField(), QStringLiteral("250 × 210 × 220 mm"));
  type(dialog->maintenanceField(), QStringLiteral("1500"));
  // save() is called directly as a coroutine, and runTask drives it to completion.
  test::runTask(dialog->save());
  ASSERT_EQ(saved_.size(), 1u);
  const PrinterEntity& p = saved_[0];
  EXPECT_EQ(p.id, printer.id);
  EXPECT_EQ(p.notes, QStringLiteral("Raf 2 • Yapı Hacmi: 250 × 210 × 220 mm"));
  // The saved figures come from the fields' rounded texts, so 121 and 1.26 are stored rather than
  // 120.6 and 1.256.
  EXPECT_EQ(p.powerWatts, 121.0);
  EXPECT_EQ(p.hourlyDepreciation, 1.26);
  EXPECT_EQ(p.annualMaintenanceCost, 1500.0);
  // The working-hours field was left empty, so that value stays unset.
  EXPECT_FALSE(p.annualWorkingHours);

  // Another volume is appended after the notes.
  auto again = open(printer, catalog());
  type(again->volumeField(), QStringLiteral("300 × 300 × 300 mm"));
  test::runTask(again->save());
  ASSERT_EQ(saved_.size(), 2u);
  // A different volume is appended to the existing notes after a " • " separator.
  EXPECT_EQ(saved_[1].notes,
            QStringLiteral("Raf 2 • Yapı Hacmi: 250 × 210 × 220 mm • Yapı Hacmi: 300 × 300 × 300 mm"));
}

// One printer per kind of source and kind of figure, as the power source line words them.
const char* const kPowerCatalog = R"({
  "sema_surumu": 1,
  "yazicilar": [
    {"id": "maker-nominal", "marka": "Sovol", "model": "SV08", "tip": "CoreXY",
     "yapi_hacmi": {"x": 350, "y": 350, "z": 345}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 1200, "guc_turu": "nominal", "dogrulama": "uretici",
     "guc_kaynak_adresi": "https://example.org/etiket.pdf",
     "kaynak_adresi": "https://example.org/sv08", "kaynak_tarihi": "2026-12"},
    {"id": "third-psu", "marka": "Creality", "model": "CR-10S", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 300, "y": 300, "z": 400}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 360, "guc_turu": "guc_kaynagi", "dogrulama": "ucuncu_taraf",
     "kaynak_adresi": "https://example.org/cr10s", "kaynak_tarihi": "2026-12"},
    {"id": "user-average", "marka": "Bambu Lab", "model": "P1S", "tip": "CoreXY",
     "yapi_hacmi": {"x": 256, "y": 256, "z": 250}, "varsayilan_nozul_mm": 0.4,
     "dogrulama": "kullanici_olcumu", "onerilen_ortalama_guc_w": 130,
     "ortalama_guc_kaynak_adresi": "https://example.org/olcum",
     "kaynak_adresi": "https://example.org/p1s", "kaynak_tarihi": "2026-12"},
    {"id": "user-psu", "marka": "Elegoo", "model": "Neptune 4 Pro", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 230, "y": 230, "z": 265}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 400, "guc_turu": "guc_kaynagi", "dogrulama": "kullanici_olcumu",
     "kaynak_adresi": "https://example.org/n4p", "kaynak_tarihi": "2026-12"},
    {"id": "third-both", "marka": "Prusa Research", "model": "MK3S+", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 250, "y": 210, "z": 210}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 240, "guc_turu": "guc_kaynagi", "dogrulama": "ucuncu_taraf",
     "onerilen_ortalama_guc_w": 80, "guc_kaynak_adresi": "https://example.org/a",
     "ortalama_guc_kaynak_adresi": "https://example.org/c",
     "kaynak_adresi": "https://example.org/mk3", "kaynak_tarihi": "2026-12"},
    {"id": "maker-average", "marka": "Prusa Research", "model": "MK4", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 250, "y": 210, "z": 220}, "varsayilan_nozul_mm": 0.4,
     "dogrulama": "uretici", "onerilen_ortalama_guc_w": 95.6,
     "kaynak_adresi": "https://example.org/mk4", "kaynak_tarihi": "2026-12"},
    {"id": "unverified-nominal", "marka": "Creality", "model": "K1", "tip": "CoreXY",
     "yapi_hacmi": {"x": 220, "y": 220, "z": 250}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 350, "guc_turu": "nominal",
     "kaynak_adresi": "https://example.org/k1", "kaynak_tarihi": "2026-12"},
    {"id": "unknown-kind", "marka": "Sovol", "model": "SV06 Plus", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 300, "y": 300, "z": 340}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 500, "dogrulama": "ucuncu_taraf",
     "kaynak_adresi": "https://example.org/sv06p", "kaynak_tarihi": "2026-12"},
    {"id": "unknown-source", "marka": "Anycubic", "model": "Kobra 2", "tip": "Bed Slinger",
     "yapi_hacmi": {"x": 220, "y": 220, "z": 250}, "varsayilan_nozul_mm": 0.4,
     "dogrulama": "forum", "onerilen_ortalama_guc_w": 100,
     "kaynak_adresi": "https://example.org/kobra2", "kaynak_tarihi": "2026-12"},
    {"id": "zero-average", "marka": "Elegoo", "model": "Centauri Carbon", "tip": "CoreXY",
     "yapi_hacmi": {"x": 257, "y": 257, "z": 257}, "varsayilan_nozul_mm": 0.4,
     "maksimum_guc_w": 1100, "guc_turu": "nominal", "dogrulama": "ucuncu_taraf",
     "onerilen_ortalama_guc_w": 0,
     "kaynak_adresi": "https://example.org/cc", "kaynak_tarihi": "2026-12"},
    {"id": "no-figure", "marka": "Voron", "model": "V0", "tip": "CoreXY",
     "yapi_hacmi": {"x": 120, "y": 120, "z": 120}, "varsayilan_nozul_mm": 0.4,
     "dogrulama": "uretici",
     "kaynak_adresi": "https://example.org/v0", "kaynak_tarihi": "2026-12"}
  ]
})";

TEST_F(PrinterFormDialogTest, PowerSourceLineSaysHowSureTheFigureIs) {
  struct Case {
    const char* id;
    const char* line;     // empty: no line under the power field
    const char* source;   // the line's tooltip
    const char* maximum;  // the preview's maximum power line, empty when there is none
  } cases[] = {
      {"maker-nominal",
       "Katalogdaki 1200 W: yazıcının anma gücü, ortalama değil; üreticinin kendi belgesi, güvenilir.",
       "Kaynak: https://example.org/etiket.pdf", "Azami güç (anma): 1200 W (nominal)"},
      {"third-psu",
       "Katalogdaki 360 W: güç kaynağının etiket değeri, ortalama değil; üçüncü taraf kaynağı, üretici "
       "doğrulamadı.",
       "", "Azami güç (anma): 360 W (güç kaynağı) • üçüncü taraf kaynağı"},
      {"user-average", "Katalogdaki 130 W: ortalama tüketim; tek bir kullanıcının ölçümü, kaba bir değer.",
       "Kaynak: https://example.org/olcum", ""},
      // One user's reading comes from outside the maker as well.
      {"user-psu",
       "Katalogdaki 400 W: güç kaynağının etiket değeri, ortalama değil; tek bir kullanıcının ölçümü, kaba "
       "bir değer.",
       "", "Azami güç (anma): 400 W (güç kaynağı) • üçüncü taraf kaynağı"},
      // The field takes the average, so the line speaks of the average and its source.
      {"third-both", "Katalogdaki 80 W: ortalama tüketim; üçüncü taraf kaynağı, üretici doğrulamadı.",
       "Kaynak: https://example.org/c", "Azami güç (anma): 240 W (güç kaynağı) • üçüncü taraf kaynağı"},
      {"maker-average", "Katalogdaki 96 W: ortalama tüketim; üreticinin kendi belgesi, güvenilir.", "", ""},
      {"unverified-nominal", "Katalogdaki 350 W: yazıcının anma gücü, ortalama değil; kaynağı doğrulanamadı.",
       "", "Azami güç (anma): 350 W (nominal)"},
      {"unknown-kind",
       "Katalogdaki 500 W: azami güç, türü bilinmiyor, ortalama değil; üçüncü taraf kaynağı, üretici "
       "doğrulamadı.",
       "", "Azami güç (anma): 500 W (güç kaynağı) • üçüncü taraf kaynağı"},
      {"unknown-source", "Katalogdaki 100 W: ortalama tüketim; kaynağı doğrulanamadı.", "", ""},
      {"zero-average",
       "Katalogdaki 1100 W: yazıcının anma gücü, ortalama değil; üçüncü taraf kaynağı, üretici "
       "doğrulamadı.",
       "", "Azami güç (anma): 1100 W (nominal) • üçüncü taraf kaynağı"},
      {"no-figure", "", "", ""},
  };
  // The catalog has one entry per case. An empty query returns every entry, which is why the
  // counts must match: eleven here.
  PrinterCatalogService& service = catalog(kPowerCatalog);
  auto dialog = open(std::nullopt, service);
  ASSERT_EQ(service.ara(QString()).size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (const PrinterCatalogItem& item : service.ara(QString())) {
      // Each item is selected by its id from the full list, so the cases do not depend on catalog
      // order.
      if (item.id == QString::fromUtf8(c.id)) dialog->selectItem(item);
    }
    ASSERT_EQ(dialog->selectedItem()->id, QString::fromUtf8(c.id));
    const QString line = QString::fromUtf8(c.line);
    // The label text, its visibility, its tooltip and the power field's accessible description all
    // follow the same expected line.
    EXPECT_EQ(dialog->powerSourceLabel()->text(), line);
    EXPECT_EQ(dialog->powerSourceLabel()->isVisible(), !line.isEmpty());
    EXPECT_EQ(dialog->powerSourceLabel()->toolTip(), QString::fromUtf8(c.source));
    EXPECT_EQ(dialog->powerField()->lineEdit()->accessibleDescription(), line);
    // The note under the field keeps its own words.
    const bool average = dialog->selectedItem()->onerilenOrtalamaGucW.value_or(0) > 0;
    EXPECT_EQ(dialog->powerNote(), average ? QStringLiteral("yaklaşık, tek kaynaktan")
                                           : QStringLiteral("Kendi ölçümünüzle girin"));
    const QStringList preview = dialog->previewLines();
    const QString maximum = QString::fromUtf8(c.maximum);
    // The preview has a fourth line only when a maximum power line exists. That line is always
    // second.
    EXPECT_EQ(preview.size(), maximum.isEmpty() ? 3 : 4);
    // This guard keeps preview[1] from being read after a size mismatch has already been reported.
    if (!maximum.isEmpty() && preview.size() == 4) {
      EXPECT_EQ(preview[1], maximum);
    }
  }

  // The line stays with the figure it explains when the user switches to typing by hand.
  dialog->selectItem(service.ara(QStringLiteral("p1s")).front());
  QTest::mouseClick(dialog->customModeButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->powerSourceLabel()->isVisible());
  // Typing a different figure does not clear or change the line about the catalog's 130 W.
  type(dialog->powerField(), QStringLiteral("145"));
  EXPECT_EQ(
      dialog->powerSourceLabel()->text(),
      QStringLiteral("Katalogdaki 130 W: ortalama tüketim; tek bir kullanıcının ölçümü, kaba bir değer."));

  // Editing an existing printer shows no catalog line.
  PrinterEntity printer;
  printer.id = QStringLiteral("1");
  printer.name = QStringLiteral("Eski");
  // An edited printer has no catalog item, so no source line is shown and its text is empty.
  auto editing = open(printer, service);
  EXPECT_FALSE(editing->powerSourceLabel()->isVisible());
  EXPECT_TRUE(editing->powerSourceLabel()->text().isEmpty());
}

TEST_F(PrinterFormDialogTest, BrokenCatalogFallsBackToManualEntry) {
  // Two catalogs are tried: one with malformed JSON, and one that parses but has schema version 2
  // and an empty list. Both must be treated as unreadable.
  const char* const broken[] = {"{ bozuk", R"({"sema_surumu": 2, "yazicilar": []})"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    auto dialog = open(std::nullopt, catalog(text));
    EXPECT_TRUE(dialog->hasCatalogError());
    EXPECT_EQ(dialog->mode(), PrinterFormDialog::Mode::custom);
    EXPECT_FALSE(dialog->catalogModeButton()->isEnabled());
    // Neither a click on the disabled button nor a direct setMode(catalog) can leave custom mode
    // while the catalog is in error.
    QTest::mouseClick(dialog->catalogModeButton(), Qt::LeftButton);
    dialog->setMode(PrinterFormDialog::Mode::catalog);
    EXPECT_EQ(dialog->mode(), PrinterFormDialog::Mode::custom);
    EXPECT_EQ(dialog->catalogErrorLabel()->text(),
              QStringLiteral("Katalog dosyası okunamadı. Yazıcı bilgilerinizi elle doldurabilirsiniz."));
  }
}

TEST_F(PrinterFormDialogTest, TheShippedCatalogLoadsWithRealPrinters) {
  // The catalog that ships with the program is loaded, and it must offer at least five brands.
  PrinterCatalogService shipped(PrinterCatalogService::kShippedCatalog);
  auto dialog = open(std::nullopt, shipped);
  EXPECT_FALSE(dialog->hasCatalogError());
  EXPECT_GE(dialog->brandList()->count(), 5);
  choose(*dialog, QStringLiteral("Bambu Lab"), QStringLiteral("A1 mini"));
  EXPECT_EQ(dialog->volumeField()->text(), QStringLiteral("180 × 180 × 180 mm"));
  // A model without power data shows no source line.
  EXPECT_FALSE(dialog->powerSourceLabel()->isVisible());

  // A figure gathered from a user's measurement fills the field and says so.
  choose(*dialog, QStringLiteral("Bambu Lab"), QStringLiteral("P1S"));
  // A user-measured average fills the field, rounded to a whole number.
  EXPECT_EQ(dialog->powerField()->text(), QStringLiteral("130"));
  EXPECT_EQ(
      dialog->powerSourceLabel()->text(),
      QStringLiteral("Katalogdaki 130 W: ortalama tüketim; tek bir kullanıcının ölçümü, kaba bir değer."));
  choose(*dialog, QStringLiteral("Sovol"), QStringLiteral("SV08"));
  // A model with only a maximum power leaves the field empty, but the line still explains that
  // maximum figure.
  EXPECT_EQ(dialog->powerField()->text(), QString());
  EXPECT_EQ(
      dialog->powerSourceLabel()->text(),
      QStringLiteral("Katalogdaki 1200 W: yazıcının anma gücü, ortalama değil; üreticinin kendi belgesi, "
                     "güvenilir."));
}

}  // namespace
}  // namespace plivan
