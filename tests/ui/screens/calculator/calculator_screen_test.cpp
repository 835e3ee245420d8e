/*
 * Drives a shown CalculatorScreen the way a user would, by typing key by key, clicking and sending
 * drag and drop events, and checks the texts of its cards against expected figures and against the
 * controller. The screen shares the fixture's database, clock, shared-file channel and sync
 * notifier, and is built only on the first call to screen(), so materials and spools added before
 * that call appear in its lists. File imports are read asynchronously; tests wait for the pending
 * import before reading the import card. The figures of a fresh form, e.g. 317,51 TL, are broken
 * down step by step in the explanation-dialog test.
 */
#include "ui/screens/calculator/calculator_screen.h"

#include "calculator_fixture.h"
#include "core/sync/sync_update_notifier.h"
#include "data/repositories/print_job_repository.h"
#include "ui/screens/calculator/breakdown_card.h"
#include "ui/screens/calculator/costs_card.h"
#include "ui/screens/calculator/drop_overlay.h"
#include "ui/screens/calculator/error_card.h"
#include "ui/screens/calculator/filament_card.h"
#include "ui/screens/calculator/filament_row_widget.h"
#include "ui/screens/calculator/hardware_card.h"
#include "ui/screens/calculator/hardware_row_widget.h"
#include "ui/screens/calculator/how_calculated_dialog.h"
#include "ui/screens/calculator/import_card.h"
#include "ui/screens/calculator/job_info_card.h"
#include "ui/screens/calculator/pricing_card.h"
#include "ui/screens/calculator/result_card.h"
#include "ui/screens/calculator/summary_card.h"
#include "ui/screens/proposal/proposal_preview_page.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

// The proposal preview's QPdfView makes Qt 6.4's QScroller leak its gesture recognizer; the leak
// checker is told about this one library leak only.
extern "C" const char* __lsan_default_suppressions() {
  // Each suppression is one line of kind:pattern; this one matches leaks whose stack contains
  // QScroller::grabGesture.
  return "leak:QScroller::grabGesture\n";
}

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using Field = CalculatorField;

class CalculatorScreenTest : public test::CalculatorFixture {
 protected:
  // Created, sized and shown once per test; width and height count only on the first call, and
  // later calls return the same screen.
  CalculatorScreen& screen(int width = 1280, int height = 900) {
    if (!screen_) {
      screen_ = std::make_unique<CalculatorScreen>(*database_, clock_, sharedFiles_, syncNotifier_);
      screen_->resize(width, height);
      screen_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    }
    return *screen_;
  }

  // Replaces the field's text by typing, one key at a time, as a person would.
  static void type(PlivanTextField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    // Focus, select all and one Backspace empty the field first, so the typed text replaces rather
    // than extends it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Key by key with the character as the event text, so Turkish letters go through too.
    for (const QChar character : text) {
      // Each character changes the text once, so the controller recalculates after every key, as
      // it would for a person.
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
  }

  static void settle() {
    // One round lets rows removed with deleteLater disappear from the cards before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  QString bottomMessage() {
    // Empty when no bottom message is currently shown on the screen.
    BottomMessage* message = BottomMessage::current(screen_.get());
    return message ? message->text() : QString();
  }

  void waitForPending() {
    // Waits up to 5 seconds for the controller to hold a pending import and fails the test
    // otherwise.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen().controller().pendingImport().has_value(); }, 5000));
  }

  std::unique_ptr<CalculatorScreen> screen_;
};

TEST_F(CalculatorScreenTest, APulledSyncChangeReloadsTheStoredSettings) {
  CalculatorScreen& s = screen();
  // The stored value, read before any typing, is what the reload must bring back.
  const QString stored = s.controller().text(Field::electricityPrice);
  type(s.costsCard()->field(Field::electricityPrice), u"9"_s);
  ASSERT_EQ(s.controller().text(Field::electricityPrice), u"9"_s);
  // A pulled sync change makes the screen reload from the database, discarding the unsaved 9.
  syncNotifier_.notify();
  EXPECT_EQ(s.controller().text(Field::electricityPrice), stored);
}

TEST_F(CalculatorScreenTest, TypingIntoTheFieldsUpdatesThePriceCard) {
  CalculatorScreen& s = screen();
  // The fresh form's price: a 211,67 risk cost plus 50 % markup is 317,505, shown as 317,51.
  EXPECT_EQ(s.resultCard()->grossPrice()->text(), u"317,51 TL"_s);
  EXPECT_EQ(s.resultCard()->priceTitle()->text(), u"Önerilen Satış Fiyatı"_s);
  const struct {
    PlivanTextField* field;
    const char* typed;
    const char* gross;
    const char* netProfit;
  } cases[] = {
      {s.filamentCard()->rows()[0]->gramsField(), "200", "425,84 TL", "141,95 TL"},
      {s.costsCard()->field(Field::printTime), "12,5", "457,31 TL", "152,44 TL"},
      {s.costsCard()->field(Field::failureRate), "0", "411,57 TL", "137,19 TL"},
      {s.pricingCard()->targetField(), "100", "548,76 TL", "274,38 TL"},
      {s.costsCard()->field(Field::packaging), "15.5", "579,76 TL", "289,88 TL"},
  };
  // The cases build on each other, since each typed value stays while the next field changes. E.g.
  // failure rate 0 leaves the cost unrisked at 274,38 and 50 % markup gives 411,57 with 137,19
  // profit; target 100 doubles it to 548,76; adding 15,5 packaging raises the cost to 289,88 and
  // the price to 579,76.
  for (const auto& item : cases) {
    SCOPED_TRACE(item.typed);
    type(item.field, QString::fromUtf8(item.typed));
    // For 200 g the material doubles to 130, the subtotal becomes 255,50, the risk cost 255,50 /
    // 0,9 = 283,89 and the price 283,89 × 1,5 = 425,84, leaving 141,95 profit.
    EXPECT_EQ(s.resultCard()->grossPrice()->text(), QString::fromUtf8(item.gross));
    EXPECT_EQ(s.resultCard()->netProfit()->text(), QString::fromUtf8(item.netProfit));
  }
  // Letters cannot be typed into a numeric field.
  QTest::keyClicks(s.costsCard()->field(Field::packaging)->lineEdit(), u"a-"_s);
  // The keys a and - are refused, so the stored text keeps the dot form typed earlier, 15.5.
  EXPECT_EQ(s.controller().text(Field::packaging), u"15.5"_s);

  // The risk cost divides by (1 - failure rate), as step 8 of the explanation shows; 100 % brings
  // an error card instead of a price.
  type(s.costsCard()->field(Field::failureRate), u"100"_s);
  EXPECT_TRUE(s.errorCard()->isVisible());
  EXPECT_EQ(s.errorCard()->messageLabel()->text(), u"Hata oranı %100 veya üzeri olamaz."_s);
  EXPECT_FALSE(s.resultCard()->isVisible());
  EXPECT_FALSE(s.breakdownCard()->isVisible());
}

TEST_F(CalculatorScreenTest, ModeAndSwitchesChangeTheirFieldsAndThePrice) {
  CalculatorScreen& s = screen();
  PricingCard* pricing = s.pricingCard();
  const QList<QLabel*> vatCaptions = pricing->vatSwitch()->findChildren<QLabel*>();
  ASSERT_FALSE(vatCaptions.isEmpty());
  EXPECT_EQ(vatCaptions.first()->text(), u"KDV Hesabı"_s);
  EXPECT_EQ(pricing->targetField()->label(), u"Hedef Markup (%)"_s);
  EXPECT_EQ(pricing->modeCaption()->text(), u"Maliyet üzerine kâr"_s);
  EXPECT_FALSE(pricing->vatField()->isVisible());
  EXPECT_FALSE(pricing->commissionField()->isVisible());

  // Margin mode prices on the selling price: 211,67 / (1 - 50 %) = 423,34.
  QTest::mouseClick(pricing->marginButton(), Qt::LeftButton);
  EXPECT_EQ(pricing->targetField()->label(), u"Hedef Kâr Marjı (%)"_s);
  EXPECT_EQ(pricing->modeCaption()->text(), u"Satış fiyatı üzerinden kâr"_s);
  EXPECT_EQ(s.resultCard()->grossPrice()->text(), u"423,34 TL"_s);

  // VAT adds 20 % on top: 423,34 × 1,2 = 508,008, shown as 508,01 with 84,67 of VAT.
  QTest::mouseClick(pricing->vatSwitch()->track(), Qt::LeftButton);
  EXPECT_TRUE(pricing->vatField()->isVisible());
  EXPECT_EQ(s.resultCard()->priceTitle()->text(), u"Önerilen Satış Fiyatı (KDV Dahil)"_s);
  EXPECT_EQ(s.resultCard()->grossPrice()->text(), u"508,01 TL"_s);
  EXPECT_EQ(s.resultCard()->vatLine()->text(), u"KDV Hariç: 423,34 TL  •  KDV (%20): 84,67 TL"_s);

  QTest::mouseClick(pricing->marketplaceSwitch()->track(), Qt::LeftButton);
  EXPECT_TRUE(pricing->commissionField()->isVisible());
  EXPECT_TRUE(s.resultCard()->commissionLine()->isVisible());
  EXPECT_TRUE(s.resultCard()->commissionLine()->text().startsWith(u"Kesilecek Pazaryeri Komisyonu: "_s));
  const QString withNet = s.resultCard()->grossPrice()->text();
  // Switching the commission base to the VAT-included price changes the price computed with the
  // commission.
  QTest::mouseClick(pricing->vatIncludedButton(), Qt::LeftButton);
  EXPECT_EQ(s.controller().commissionBase(), CommissionBase::vatIncluded);
  EXPECT_NE(s.resultCard()->grossPrice()->text(), withNet);

  // Turning VAT off again hides both its field and its line on the result card.
  QTest::mouseClick(pricing->vatSwitch()->track(), Qt::LeftButton);
  EXPECT_FALSE(pricing->vatField()->isVisible());
  EXPECT_FALSE(s.resultCard()->vatLine()->isVisible());
}

TEST_F(CalculatorScreenTest, RowsAreAddedAndRemovedWithTheirButtons) {
  CalculatorScreen& s = screen();
  FilamentCard* filaments = s.filamentCard();
  ASSERT_EQ(filaments->rows().size(), 1u);
  // A lone row shows no remove button.
  EXPECT_FALSE(filaments->rows()[0]->removeButton()->isVisible());
  QTest::mouseClick(filaments->addButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(filaments->rows().size(), 2u);
  // A new row starts at 50 g without a spool.
  EXPECT_EQ(filaments->rows()[1]->gramsField()->text(), u"50"_s);
  EXPECT_EQ(filaments->rows()[1]->spoolBox()->currentText(), u"Makaradan Düşme"_s);
  EXPECT_TRUE(filaments->rows()[0]->removeButton()->isVisible());
  EXPECT_EQ(s.resultCard()->grossPrice()->text(), u"367,50 TL"_s);
  // Removing the first row keeps the new 50 g row, which then loses its remove button.
  QTest::mouseClick(filaments->rows()[0]->removeButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(filaments->rows().size(), 1u);
  EXPECT_EQ(filaments->rows()[0]->gramsField()->text(), u"50"_s);
  EXPECT_FALSE(filaments->rows()[0]->removeButton()->isVisible());

  HardwareCard* hardware = s.hardwareCard();
  // With no hardware rows the card shows its empty text instead.
  EXPECT_TRUE(hardware->emptyText()->isVisible());
  QTest::mouseClick(hardware->addButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(hardware->rows().size(), 1u);
  EXPECT_FALSE(hardware->emptyText()->isVisible());
  EXPECT_EQ(hardware->rows()[0]->nameField()->text(), u"M3 Vida"_s);
  type(hardware->rows()[0]->quantityField(), u"10"_s);
  // Ten pieces give 15,00 TL, i.e. 1,50 each under step 5's formula Σ (adet × birim_fiyat).
  EXPECT_EQ(s.controller().lastResult()->breakdown.hardwareCost, Decimal::parse("15.00"));
  QTest::mouseClick(hardware->rows()[0]->removeButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(hardware->rows().empty());
  EXPECT_TRUE(hardware->emptyText()->isVisible());
}

TEST_F(CalculatorScreenTest, MaterialsAndSpoolsAreChosenFromTheirLists) {
  // The ages put m1 at 12:58 and m2 at 12:57; m1 is the material the first row starts with.
  addMaterial(u"m1"_s, u"eSUN PLA+"_s, u"Siyah"_s, 650, 1000, 1);
  addMaterial(u"m2"_s, u"Porima PETG"_s, u"Beyaz"_s, 580, 1000, 2);
  // Two spools of m2: 80 g bought for 400 and a full 1000 g for 700.
  const SpoolWithStock low = addSpool(u"m2"_s, 80, 400.0);
  const SpoolWithStock full = addSpool(u"m2"_s, 1000, 700.0);
  CalculatorScreen& s = screen();
  FilamentRowWidget* row = s.filamentCard()->rows()[0];
  ASSERT_EQ(row->materialBox()->count(), 2);
  EXPECT_EQ(row->materialBox()->currentText(), u"eSUN PLA+ (PLA)"_s);
  // m1 has no spool, so its list holds the single entry without one.
  EXPECT_EQ(row->spoolBox()->count(), 1);
  EXPECT_EQ(row->priceField()->text(), u"650,00"_s);

  QTest::keyClick(row->materialBox(), Qt::Key_Down);  // the next material, as a person picks it
  settle();
  EXPECT_EQ(row->materialBox()->currentText(), u"Porima PETG (PLA)"_s);
  EXPECT_EQ(row->priceField()->text(), u"580,00"_s);
  // Now the no-spool entry plus m2's two spools, the full one listed before the 80 g one, which
  // carries a warning mark.
  ASSERT_EQ(row->spoolBox()->count(), 3);
  EXPECT_EQ(row->spoolBox()->currentText(), u"Makaradan Düşme"_s);
  EXPECT_EQ(row->spoolBox()->itemText(1), u"Porima PETG #"_s + full.spool.shortId() + u" (1000 g)"_s);
  EXPECT_EQ(row->spoolBox()->itemText(2), u"Porima PETG #"_s + low.spool.shortId() + u" (80 g) ⚠"_s);

  // Down picks item 1, the full spool, whose purchase price then replaces the material's price in
  // the row.
  QTest::keyClick(row->spoolBox(), Qt::Key_Down);
  settle();
  EXPECT_EQ(s.controller().filamentRows()[0].spool->spool.id, full.spool.id);
  EXPECT_EQ(row->priceField()->text(), u"700,00"_s);
  // The card shows exactly the controller's own formatted result.
  EXPECT_EQ(s.resultCard()->grossPrice()->text(), s.controller().lastResult()->formattedGrossPrice());
}

TEST_F(CalculatorScreenTest, ChoosingAFileFillsTheImportCardAndApplyingFillsTheForm) {
  CalculatorScreen& s = screen();
  EXPECT_FALSE(s.importCard()->isVisible());
  std::optional<QString> chosen;
  // The chooser returns whatever chosen holds at each press: nullopt acts as a cancel, an empty
  // path as an unreadable file.
  s.setFileChooser([&] { return chosen; });
  QTest::mouseClick(s.importButton(), Qt::LeftButton);  // cancelled
  EXPECT_TRUE(bottomMessage().isEmpty());
  chosen = QString();
  QTest::mouseClick(s.importButton(), Qt::LeftButton);
  EXPECT_EQ(bottomMessage(), u"Dosya okunamadı; lütfen geçerli bir dosya seçin."_s);

  chosen = sample(u"two_extruder.gcode"_s, u"kutu.gcode"_s);
  QTest::mouseClick(s.importButton(), Qt::LeftButton);
  // The gcode is read on a worker; the card is checked only once the pending import exists.
  waitForPending();
  ImportCard* card = s.importCard();
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->fileName()->text(), u"kutu.gcode"_s);
  EXPECT_EQ(card->slicer()->text(), u"PrusaSlicer"_s);
  EXPECT_EQ(card->verificationBadge()->text(), u"Belgeye dayalı, gerçek dosyayla test edilmedi"_s);
  EXPECT_EQ(card->sourceBadge()->text(), u"Dilimleyici tahmini"_s);
  EXPECT_EQ(card->weightTitle()->text(), u"Toplam Filament"_s);
  // Two extruders: 10,50 and 2,25 g sum to the 12,75 g shown.
  EXPECT_EQ(card->weight()->text(), u"12,75 g (10,50 + 2,25 g)"_s);
  EXPECT_EQ(card->duration()->text(), u"1,50 saat (1 sa 30 dk)"_s);
  // No infill field for this gcode file; the STL test shows it for a model file.
  EXPECT_FALSE(card->infillField()->isVisible());

  // Applying makes one filament row per extruder and copies the print time into the costs card.
  QTest::mouseClick(card->applyButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(s.filamentCard()->rows().size(), 2u);
  EXPECT_EQ(s.filamentCard()->rows()[0]->gramsField()->text(), u"10,50"_s);
  EXPECT_EQ(s.filamentCard()->rows()[1]->gramsField()->text(), u"2,25"_s);
  EXPECT_EQ(s.costsCard()->field(Field::printTime)->text(), u"1,50"_s);
  // The message asks for kg prices because the new rows were filled without them.
  EXPECT_EQ(bottomMessage(),
            u"Dosya değerleri aktarıldı. Lütfen boş kalan filamentler için kg fiyatı girin."_s);
  EXPECT_EQ(
      card->sourceText()->text(),
      u"Aktarılan dosya: kutu.gcode (PrusaSlicer) • Belgeye dayalı, gerçek dosyayla test edilmedi • Değerler "
      u"elle düzenlenebilir."_s);
  // Forgetting the import hides the card again.
  QTest::mouseClick(card->forgetButton(), Qt::LeftButton);
  EXPECT_FALSE(card->isVisible());
}

TEST_F(CalculatorScreenTest, DroppingFilesImportsOnlyTheFirst) {
  CalculatorScreen& s = screen();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(sample(u"benchy.gcode"_s, u"first.gcode"_s)),
                QUrl::fromLocalFile(sample(u"plate.3mf"_s, u"second.3mf"_s)),
                QUrl::fromLocalFile(sample(u"box_10cm3.stl"_s, u"third.stl"_s))});
  // The enter event must be accepted for a drop to follow; it also shows the overlay, which lets
  // mouse events pass through.
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(s.dropOverlay()->isVisible());
  EXPECT_TRUE(s.dropOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(&s, &leave);
  EXPECT_FALSE(s.dropOverlay()->isVisible());

  // The leave hid the overlay, so a new enter precedes the drop.
  QCoreApplication::sendEvent(&s, &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s, &drop);
  EXPECT_FALSE(s.dropOverlay()->isVisible());
  waitForPending();
  EXPECT_EQ(s.controller().pendingImport()->fileName(), u"first.gcode"_s);
  // Waits so that any import of the second or third file would have had time to replace the first.
  QTest::qWait(100);  // nothing else arrives
  EXPECT_EQ(s.controller().pendingImport()->fileName(), u"first.gcode"_s);

  QMimeData obj;
  // The .obj file is never created; the refusal message lists the accepted extensions instead.
  obj.setUrls({QUrl::fromLocalFile(dir_.filePath(u"model.obj"_s))});
  QDropEvent refused(QPointF(100, 100), Qt::CopyAction, &obj, Qt::LeftButton, Qt::NoModifier);
  QDragEnterEvent enterObj(QPoint(100, 100), Qt::CopyAction, &obj, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s, &enterObj);
  QCoreApplication::sendEvent(&s, &refused);
  EXPECT_EQ(bottomMessage(), u"Yalnızca .gcode, .3mf, .bgcode, .gx ve .stl uzantılı dosyalar desteklenir."_s);
}

TEST_F(CalculatorScreenTest, ChoosingOrDroppingAFlashPrintFileImportsIt) {
  CalculatorScreen& s = screen();
  // An upper-case extension here and a mixed-case one below: both are recognised as FlashPrint
  // .gx.
  const QString gx = sample(u"flashprint.gx"_s, u"KUTU.GX"_s);
  // The system chooser's filter comes from the format registry, whose tests apply it to a real
  // folder; a real modal dialog here hung under load, so the chooser answers directly.
  s.setFileChooser([&] { return std::optional<QString>(gx); });
  QTest::mouseClick(s.importButton(), Qt::LeftButton);
  waitForPending();
  EXPECT_EQ(s.controller().pendingImport()->fileName(), u"KUTU.GX"_s);
  EXPECT_EQ(s.controller().pendingImport()->format(), SlicerFormat::flashprintGx);

  // Clearing the pending import first means waitForPending below waits for the dropped file rather
  // than seeing the chosen one.
  s.controller().dropPendingImport();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(sample(u"flashprint.gx"_s, u"kutu.Gx"_s))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s, &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s, &drop);
  waitForPending();
  EXPECT_EQ(s.controller().pendingImport()->fileName(), u"kutu.Gx"_s);
  // The approximate marker shows the weight comes as an estimate for this file.
  EXPECT_EQ(s.importCard()->weight()->text(), u"~ 3,68 g (yaklaşık)"_s);
}

TEST_F(CalculatorScreenTest, StlInfillFieldReweighsLive) {
  CalculatorScreen& s = screen();
  // importFilePath skips the chooser and imports the path directly.
  s.importFilePath(sample(u"box_10cm3.stl"_s, u"PART.STL"_s));
  waitForPending();
  ImportCard* card = s.importCard();
  EXPECT_TRUE(card->infillField()->isVisible());
  EXPECT_EQ(card->infillField()->text(), u"20"_s);
  EXPECT_EQ(card->slicer()->text(), u"STL"_s);
  EXPECT_EQ(card->duration()->text(), u"Süre yok (Dilimleyiciden girilmelidir)"_s);
  const struct {
    const char* typed;
    const char* weight;
  } cases[] = {{"150", "12,40 g"}, {"10", "1,24 g"}, {"20", "2,48 g"}};
  // 10 % gives 1,24 g and 20 % twice that; 150 gives 12,40 g, the figure 100 % would give at that
  // rate.
  for (const auto& item : cases) {
    type(card->infillField(), QString::fromUtf8(item.typed));
    EXPECT_EQ(card->weight()->text(), QString::fromUtf8(item.weight));
  }
  // The last infill, 20 %, is what applying copies, 2,48 g; an STL carries no time, so the print
  // time is left empty.
  QTest::mouseClick(card->applyButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(s.filamentCard()->rows()[0]->gramsField()->text(), u"2,48"_s);
  EXPECT_EQ(s.costsCard()->field(Field::printTime)->text(), QString());
}

TEST_F(CalculatorScreenTest, TheStockDialogCanStopASave) {
  addMaterial(u"m1"_s, u"PLA"_s, u"Siyah"_s, 650);
  addSpool(u"m1"_s, 80);
  CalculatorScreen& s = screen();
  type(s.filamentCard()->rows()[0]->gramsField(), u"120"_s);
  QStringList lines;
  QString title;
  // Queued before the click: the save opens a modal dialog with its own event loop, and this timer
  // runs inside that loop, reads the dialog and presses Vazgeç.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // The title comes from a dialogTitle label when the dialog has one, otherwise from the window
    // title.
    title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))
                ? dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text()
                : dialog->windowTitle();
    for (QLabel* line : dialog->findChildren<QLabel*>(u"stockWarningLine"_s)) lines << line->text();
    for (PlivanButton* button : dialog->findChildren<PlivanButton*>()) {
      if (button->text() == u"Vazgeç"_s) QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  // Returns once the dialog is closed; 120 g are needed while the only spool has 80 g, giving one
  // warning line.
  QTest::mouseClick(s.saveButton(), Qt::LeftButton);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(u"• Filament #"_s));
  EXPECT_TRUE(lines[0].endsWith(u"için yetersiz stok! Gereken: 120.0 g, Kalan: 80.0 g."_s));
  // Cancelling in the dialog leaves no saved job.
  EXPECT_TRUE(PrintJobRepository(*database_, clock_).getAll().empty());
}

// A save or a quote must never carry a price the form no longer shows.
TEST_F(CalculatorScreenTest, AnInputErrorStopsSaveAndProposalUntilTheFormCalculates) {
  CalculatorScreen& s = screen();
  type(s.jobCard()->jobNameField(), u"Dişli Kutusu"_s);
  // Typed key by key, so shorter prefixes under the 1.000.000 g limit were calculated before the
  // number grew too large; that earlier price stays in lastResult.
  type(s.filamentCard()->rows()[0]->gramsField(), u"999999999999999999999"_s);
  const QString error = s.controller().errorText();
  ASSERT_EQ(error, u"Toplam filament ağırlığı çok büyük (azami 1.000.000 g)."_s);
  ASSERT_TRUE(s.controller().lastResult());  // a price from a shorter number is still kept

  int proposals = 0;
  // Replaces the preview with a counter, so any proposal that goes through is counted.
  s.setProposalHandler([&](const PrintJobEntity&, const AppSettingsEntity&) { ++proposals; });
  for (PlivanButton* button : {s.saveButton(), s.proposalButton()}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_TRUE(button->isEnabled());  // it still takes the press, to say why nothing happens
    EXPECT_EQ(button->toolTip(), error);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(bottomMessage(), error);
    ASSERT_NE(BottomMessage::current(screen_.get()), nullptr);
    EXPECT_EQ(BottomMessage::current(screen_.get())->kind(), BottomMessage::Kind::error);
    // Deletes the message so that the next button's message is read fresh.
    delete BottomMessage::current(screen_.get());
  }
  // While the error stands, the proposal button's label is drawn in this grey; it changes once the
  // form calculates again.
  EXPECT_EQ(s.proposalButton()->labelColor(), QColor(0x9A, 0xA5, 0xB1));
  EXPECT_EQ(proposals, 0);
  EXPECT_EQ(s.findChild<ProposalPreviewPage*>(), nullptr);
  EXPECT_TRUE(PrintJobRepository(*database_, clock_).getAll().empty());
  // Calling the controller directly is refused too, not only the buttons.
  EXPECT_FALSE(s.controller().saveJob());
  EXPECT_FALSE(s.controller().proposalRecord());
  EXPECT_TRUE(PrintJobRepository(*database_, clock_).getAll().empty());

  // The narrow window's icon buttons follow the same rule.
  s.resize(700, 900);
  settle();
  for (const char* name : {"proposalIconButton", "saveIconButton"}) {
    SCOPED_TRACE(name);
    auto* icon = s.findChild<QToolButton*>(QString::fromUtf8(name));
    ASSERT_NE(icon, nullptr);
    // The icon's tooltip ends with the error text.
    EXPECT_TRUE(icon->toolTip().endsWith(error));
    EXPECT_FALSE(icon->accessibleName().isEmpty());
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(bottomMessage(), error);
  }
  EXPECT_EQ(proposals, 0);
  EXPECT_TRUE(PrintJobRepository(*database_, clock_).getAll().empty());

  s.resize(1280, 900);
  settle();
  // 120 g is within the limit, so the error clears, the tooltip empties and both actions go
  // through: one proposal and one saved job of 120 g.
  type(s.filamentCard()->rows()[0]->gramsField(), u"120"_s);
  EXPECT_TRUE(s.controller().errorText().isEmpty());
  EXPECT_EQ(s.saveButton()->toolTip(), QString());
  EXPECT_NE(s.proposalButton()->labelColor(), QColor(0x9A, 0xA5, 0xB1));
  QTest::mouseClick(s.proposalButton(), Qt::LeftButton);
  EXPECT_EQ(proposals, 1);
  QTest::mouseClick(s.saveButton(), Qt::LeftButton);
  const std::vector<PrintJobEntity> jobs = PrintJobRepository(*database_, clock_).getAll();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_DOUBLE_EQ(jobs[0].totalFilamentGrams, 120);
  EXPECT_EQ(bottomMessage(), u"Baskı işi ve hesap dondurulmuş olarak kaydedildi."_s);
}

// Screen readers read every control by name: the label shown with it, or an icon's tooltip.
TEST_F(CalculatorScreenTest, EveryControlHasAnAccessibleName) {
  addMaterial(u"m1"_s, u"PLA"_s, u"Siyah"_s, 650);
  CalculatorScreen& s = screen();
  // Extra rows, VAT, marketplace and an STL import bring in as many controls as the screen can
  // show, e.g. the infill field and the second row's lists.
  s.controller().addFilamentRow();
  s.controller().addHardwareRow();
  s.controller().setVatEnabled(true);
  s.controller().setMarketplaceEnabled(true);
  s.importFilePath(sample(u"box_10cm3.stl"_s, u"kutu.stl"_s));
  waitForPending();
  // The switches were set on the controller directly, so the pricing card is synced before its
  // controls are read.
  s.pricingCard()->sync();
  settle();
  const auto isControl = [](QWidget* widget) {
    // Scroll bars are sliders too, but are left out.
    if (qobject_cast<QScrollBar*>(widget)) return false;
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
           qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QAbstractSlider*>(widget);
  };
  int checked = 0;
  for (QWidget* widget : s.findChildren<QWidget*>()) {
    if (!isControl(widget)) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
        << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " in "
        << (widget->parentWidget() ? widget->parentWidget()->objectName().toStdString() : std::string());
    ++checked;
  }
  // More than 30 checked controls show the search really walked the form.
  EXPECT_GT(checked, 30);
  EXPECT_EQ(s.jobCard()->printerBox()->accessibleName(), u"Yazıcı Seçimi"_s);
  EXPECT_EQ(s.filamentCard()->rows()[1]->spoolBox()->accessibleName(), u"Makara (Stok)"_s);
  // The second row's material list is named by its position, 2. Malzeme.
  EXPECT_EQ(s.filamentCard()->rows()[1]->materialBox()->accessibleName(), u"2. Malzeme"_s);
  EXPECT_EQ(s.pricingCard()->vatSwitch()->track()->accessibleName(), u"KDV Hesabı"_s);
}

TEST_F(CalculatorScreenTest, TheExplanationDialogListsTheStepsAsTabled) {
  CalculatorScreen& s = screen();
  // The dialog opens as a child of the screen, so findChild finds it.
  QTest::mouseClick(s.breakdownCard()->explainButton(), Qt::LeftButton);
  auto* dialog = s.findChild<HowCalculatedDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_LE(dialog->width(), 620);
  EXPECT_LE(dialog->height(), 720);
  const struct {
    int number;
    const char* title;
    const char* amount;
    const char* formula;
    const char* note;
  } expected[] = {
      {1, "Malzeme (Filament) Maliyeti", "65,00 TL", "Σ gram × (kg_fiyatı / 1000)",
       "Toplam 100 gram filament kullanıldı."},
      {2, "Elektrik Tüketim Maliyeti", "7,00 TL", "(200 W / 1000) × 10 sa × 3.5 TL", ""},
      {3, "Yazıcı Amortismanı ve Bakım Katkısı", "68,50 TL",
       "Saatlik amortisman/ömür + (Yıllık bakım / Yıllık çalışma) × Baskı saati", ""},
      {4, "İşçilik (Elle Çalışma Süresi)", "50,00 TL", "0.5 saat elle çalışma × 100 TL/saat",
       "Plandaki ilke: Elle çalışma süresi baskı süresiyle çarpılmaz."},
      {7, "Ara Toplam", "190,50 TL",
       "Malzeme + Elektrik + Amortisman + Sarf + İşçilik + Donanım + Genel + Kargo", ""},
      {8, "Hata Payı ve Risk Dahil Maliyet", "211,67 TL", "190,50 TL / (1 - 10,0%)",
       "Plandaki ilke: Çarpma değil, bölme formülü uygulanır. Gram başı maliyet (2,12 TL / g) bu riskli "
       "tutar "
       "üzerinden hesaplanır."},
      {9, "Satış Fiyatı ve KDV/Komisyon Hesabı", "317,51 TL", "KDV kapalı. Satış Fiyatı = Net Satış Fiyatı",
       ""},
      {10, "Net Kâr", "105,84 TL", "Net Satış (317,51 TL) - Komisyon (0,00 TL) - Riskli Maliyet (211,67 TL)",
       "Kâr Marjı: %33,3 | Markup: %50,0"},
  };
  // One tile per step; with no hardware, steps 5 and 6 are absent, leaving eight tiles.
  const QList<QWidget*> tiles = dialog->findChildren<QWidget*>(u"stepTile"_s);
  ASSERT_EQ(tiles.size(), static_cast<qsizetype>(std::size(expected)));
  // Step 8 is 190,50 / (1 - 10 %) = 211,67; step 9 adds the 50 % markup, 317,51; step 10
  // subtracts, 317,51 - 211,67 = 105,84, which is 33,3 % of the price and 50 % on the cost.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].number);
    QWidget* tile = tiles[static_cast<qsizetype>(i)];
    EXPECT_EQ(tile->findChild<QLabel*>(u"stepBadge"_s)->text(), QString::number(expected[i].number));
    EXPECT_EQ(tile->findChild<QLabel*>(u"stepTitle"_s)->text(), QString::fromUtf8(expected[i].title));
    EXPECT_EQ(tile->findChild<QLabel*>(u"stepAmount"_s)->text(), QString::fromUtf8(expected[i].amount));
    EXPECT_EQ(tile->findChild<QLabel*>(u"stepFormula"_s)->text(), QString::fromUtf8(expected[i].formula));
    // A tile without a note has no stepNote label, compared as an empty text.
    QLabel* note = tile->findChild<QLabel*>(u"stepNote"_s);
    EXPECT_EQ(note ? note->text() : QString(), QString::fromUtf8(expected[i].note));
  }
  QTest::mouseClick(dialog->findChild<PlivanButton*>(u"closeButton"_s), Qt::LeftButton);
  settle();
  // Closing deletes the dialog once posted deletions run.
  EXPECT_EQ(s.findChild<HowCalculatedDialog*>(), nullptr);

  // Hardware and VAT bring step 5 and the VAT line of step 9.
  s.controller().addHardwareRow();
  s.controller().setVatEnabled(true);
  // steps() builds the list from the last input and result without opening the dialog.
  const auto steps = HowCalculatedDialog::steps(*s.controller().lastInput(), *s.controller().lastResult());
  std::vector<int> numbers;
  for (const auto& step : steps) numbers.push_back(step.number);
  // Step 5 joins; step 6 stays absent.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10}));
  EXPECT_EQ(steps[4].formula, u"Σ (adet × birim_fiyat)"_s);
  EXPECT_EQ(steps[4].amount, u"6,00 TL"_s);
  // steps[7] is step 9: the hardware's 6,00 raises the subtotal to 196,50, the risk cost to 218,33
  // and the net price to 327,50 before VAT.
  EXPECT_EQ(steps[7].formula, u"Net Satış: 327,50 TL + %20 KDV"_s);
}

TEST_F(CalculatorScreenTest, TheProposalOpensThePreviewOfTheUnsavedJob) {
  CalculatorScreen& s = screen();
  // Leading and trailing spaces are trimmed, both in the title and in the handed job.
  type(s.jobCard()->jobNameField(), u" Dişli Kutusu "_s);
  QTest::mouseClick(s.proposalButton(), Qt::LeftButton);
  auto* page = s.findChild<ProposalPreviewPage*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), u"Teklif Önizleme: Dişli Kutusu"_s);
  EXPECT_TRUE(PrintJobRepository(*database_, clock_).getAll().empty());
  // The preview is a child of the screen, so it is deleted here before the handler takes over.
  page->close();
  delete page;

  std::optional<PrintJobEntity> handed;
  // With a handler set, the job goes to it instead of to a preview.
  s.setProposalHandler([&](const PrintJobEntity& job, const AppSettingsEntity&) { handed = job; });
  QTest::mouseClick(s.proposalButton(), Qt::LeftButton);
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->jobName, u"Dişli Kutusu"_s);
  EXPECT_EQ(handed->printerName, u"Bambu Lab P1S"_s);
  // The same 317,51 the fresh form shows.
  EXPECT_DOUBLE_EQ(handed->sellingPriceGross, 317.51);
}

TEST_F(CalculatorScreenTest, NarrowWindowShowsTheSummaryCard) {
  // 700 pixels wide gives the narrow layout.
  CalculatorScreen& s = screen(700, 1000);
  EXPECT_FALSE(s.isWideLayout());
  EXPECT_FALSE(s.resultCard()->isVisible());
  EXPECT_FALSE(s.importButton()->isVisible());
  ASSERT_TRUE(s.summaryCard()->isVisible());
  EXPECT_EQ(s.summaryCard()->title()->text(), u"Önerilen Satış Fiyatı"_s);
  // Profit is shown to a whole percent: 105,84 of 317,51 is 33,3 %, shown as %33.
  EXPECT_EQ(s.summaryCard()->profit()->text(), u"+105,84 TL Kâr (%33)"_s);
  EXPECT_EQ(s.summaryCard()->grossPrice()->text(), u"317,51 TL"_s);
  EXPECT_EQ(s.summaryCard()->costLine()->text(), u"Maliyet: 211,67 TL   Gram Başı: 2,12 TL / g"_s);
  EXPECT_EQ(s.jobCard()->customerField()->label(), u"Müşteri"_s);
  EXPECT_TRUE(s.breakdownCard()->isVisible());
  type(s.costsCard()->field(Field::failureRate), u"100"_s);
  EXPECT_TRUE(s.errorCard()->isVisible());
  // In the narrow layout the error replaces the summary but the breakdown stays; in the wide one
  // below it goes too.
  EXPECT_FALSE(s.summaryCard()->isVisible());
  EXPECT_TRUE(s.breakdownCard()->isVisible());

  s.resize(1280, 900);
  settle();
  EXPECT_TRUE(s.isWideLayout());
  // The wide layout uses the longer customer caption.
  EXPECT_EQ(s.jobCard()->customerField()->label(), u"Müşteri (İsteğe Bağlı)"_s);
  EXPECT_FALSE(s.summaryCard()->isVisible());
  EXPECT_FALSE(s.breakdownCard()->isVisible());  // the error card stands alone
}

}  // namespace
}  // namespace plivan
