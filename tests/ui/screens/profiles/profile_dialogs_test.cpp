/*
 * Drives the profile screen's material, consumable and hardware-preset dialogs through the fixture
 * and checks what reaches the database. Each test opens a dialog from the screen, either for an
 * existing row found with rowOf or with no row for a new record. It then types or sets field text,
 * saves or clicks save, and reads stored columns back with column, real and isNull. A newly saved
 * record is looked up by the id the test builds from the test clock's current microseconds. The
 * tests cover unchanged saves, cleared text, rejected input, a refused write, number-field
 * filtering and each dialog's starting values.
 */
#include "profiles_fixture.h"
#include "ui/screens/profiles/consumable_dialog.h"
#include "ui/screens/profiles/hardware_preset_dialog.h"
#include "ui/screens/profiles/material_dialog.h"
#include "ui/screens/profiles/profile_card_model.h"
#include "ui/screens/profiles/profile_tab.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

class ProfileDialogsTest : public test::ProfilesFixture {
 protected:
  // Scans the tab's card model in order and returns the index of the card with this id, which the
  // open*Dialog calls take as their row; with no match it records a non-fatal failure and returns
  // -1.
  int rowOf(int tab, const QString& id) {
    const auto& cards = screen().tab(tab)->model()->cards();
    for (size_t i = 0; i < cards.size(); ++i) {
      if (cards[i].id == id) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row " << id.toStdString();
    return -1;
  }
  double real(const QString& table, const QString& id, const QString& name) {
    return column(table, id, name).value_or(Value()).toDouble(-1);
  }
  // A missing row maps to a non-null text Value, so an absent row reads as false instead of
  // passing as a stored null.
  bool isNull(const QString& table, const QString& id, const QString& name) {
    return column(table, id, name).value_or(Value(u"<yok>"_s)).isNull();
  }
};

// Saving an edited record without changes keeps what the dialog does not show; a new record
// takes the defaults.
TEST_F(ProfileDialogsTest, SavingAnEditedRecordKeepsTheFieldsTheDialogDoesNotShow) {
  ProfilesScreen& s = screen();
  // Fills columns the dialogs have no field for, so the saves below can show whether they survive.
  database().execute(u"UPDATE hardware_presets SET notes = ? WHERE id = ?"_s,
                     {Value(u"Kutu 4, üst raf"_s), Value(u"seed_hw_1"_s)});
  database().execute(u"UPDATE consumables SET printer_id = ? WHERE id = ?"_s,
                     {Value(u"seed_printer_1"_s), Value(u"seed_con_1"_s)});
  database().execute(u"UPDATE materials SET spool_empty_weight_grams = 245 WHERE id = ?"_s,
                     {Value(u"seed_mat_2"_s)});
  // Makes the screen re-read the rows changed behind its back before any dialog is opened from
  // them.
  s.reload();
  clock_.advance(std::chrono::seconds(1));

  // Opens each edit dialog and saves untouched; the stored numbers must still match the seeded
  // record, and the hidden columns set above must still be there.
  ASSERT_TRUE(s.openConsumableDialog(rowOf(ProfilesScreen::consumablesTab, u"seed_con_1"_s))->save());
  EXPECT_EQ(real(u"consumables"_s, u"seed_con_1"_s, u"warning_threshold_hours"_s), 450);
  EXPECT_EQ(column(u"consumables"_s, u"seed_con_1"_s, u"printer_id"_s)->toText(), u"seed_printer_1"_s);
  EXPECT_EQ(real(u"consumables"_s, u"seed_con_1"_s, u"used_hours"_s), 65);

  ASSERT_TRUE(s.openMaterialDialog(rowOf(ProfilesScreen::materialsTab, u"seed_mat_2"_s))->save());
  EXPECT_EQ(real(u"materials"_s, u"seed_mat_2"_s, u"density"_s), 1.27);
  EXPECT_EQ(real(u"materials"_s, u"seed_mat_2"_s, u"spool_empty_weight_grams"_s), 245);
  EXPECT_EQ(real(u"materials"_s, u"seed_mat_2"_s, u"spool_price"_s), 580);

  ASSERT_TRUE(s.openHardwarePresetDialog(rowOf(ProfilesScreen::hardwareTab, u"seed_hw_1"_s))->save());
  EXPECT_EQ(column(u"hardware_presets"_s, u"seed_hw_1"_s, u"notes"_s)->toText(), u"Kutu 4, üst raf"_s);

  // New records: the defaults of the fields no dialog shows.
  MaterialDialog* material = s.openMaterialDialog();
  type(material->nameField(), u"Yeni PLA"_s);
  ASSERT_TRUE(material->save());
  // The saved row's id is the clock's current epoch microseconds written in decimal.
  const QString materialId = QString::number(clock_.epochMicroseconds());
  EXPECT_EQ(real(u"materials"_s, materialId, u"density"_s), 1.24);
  // The edited record kept 245 here, but a new one gets null, not a carried-over value.
  EXPECT_TRUE(isNull(u"materials"_s, materialId, u"spool_empty_weight_grams"_s));
  EXPECT_EQ(real(u"materials"_s, materialId, u"spool_weight_grams"_s), 1000);
  EXPECT_EQ(real(u"materials"_s, materialId, u"spool_price"_s), 650);
  EXPECT_EQ(column(u"materials"_s, materialId, u"type"_s)->toText(), u"PLA"_s);
  EXPECT_EQ(column(u"materials"_s, materialId, u"color"_s)->toText(), u"Siyah"_s);

  // Moves the clock so this save's clock-based id is a different number from the material's.
  clock_.advance(std::chrono::seconds(1));
  ConsumableDialog* consumable = s.openConsumableDialog();
  type(consumable->nameField(), u"Yeni Nozzle"_s);
  ASSERT_TRUE(consumable->save());
  const QString consumableId = QString::number(clock_.epochMicroseconds());
  EXPECT_TRUE(isNull(u"consumables"_s, consumableId, u"warning_threshold_hours"_s));
  EXPECT_TRUE(isNull(u"consumables"_s, consumableId, u"printer_id"_s));
  EXPECT_EQ(real(u"consumables"_s, consumableId, u"lifespan_hours"_s), 500);

  clock_.advance(std::chrono::seconds(1));
  HardwarePresetDialog* preset = s.openHardwarePresetDialog();
  type(preset->nameField(), u"M5 Pul"_s);
  ASSERT_TRUE(preset->save());
  const QString presetId = QString::number(clock_.epochMicroseconds());
  EXPECT_TRUE(isNull(u"hardware_presets"_s, presetId, u"notes"_s));
  EXPECT_EQ(real(u"hardware_presets"_s, presetId, u"unit_price"_s), 1.5);
  EXPECT_EQ(column(u"hardware_presets"_s, presetId, u"category"_s)->toText(), u"Vida & Somun"_s);
}

// A field the user empties is stored empty, not left at its old text.
TEST_F(ProfileDialogsTest, ClearingATextFieldClearsTheStoredText) {
  ProfilesScreen& s = screen();
  // Each case names the stored column and opens that record's dialog, returning the field to
  // clear; the lambdas capture the screen and the fixture by reference.
  const struct {
    const char* table;
    const char* id;
    const char* column;
    std::function<PlivanTextField*()> open;
  } cases[] = {
      {"materials", "seed_mat_1", "brand",
       [&] {
         return s.openMaterialDialog(rowOf(ProfilesScreen::materialsTab, u"seed_mat_1"_s))->brandField();
       }},
      {"materials", "seed_mat_3", "color",
       [&] {
         return s.openMaterialDialog(rowOf(ProfilesScreen::materialsTab, u"seed_mat_3"_s))->colorField();
       }},
      {"hardware_presets", "seed_hw_2", "category",
       [&] {
         return s.openHardwarePresetDialog(rowOf(ProfilesScreen::hardwareTab, u"seed_hw_2"_s))
             ->categoryField();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const QString table = QString::fromUtf8(c.table);
    const QString id = QString::fromUtf8(c.id);
    const QString name = QString::fromUtf8(c.column);
    // The seeded text must start non-empty, otherwise an empty result would prove nothing.
    ASSERT_FALSE(column(table, id, name)->toText().isEmpty());
    PlivanTextField* field = c.open();
    // Typing nothing selects all and presses Backspace, leaving the field empty.
    type(field, {});
    // The field sits inside the dialog, so its top-level window is the dialog; qobject_cast yields
    // null if it is not a ProfileRecordDialog.
    auto* dialog = qobject_cast<ProfileRecordDialog*>(field->window());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->save());
    EXPECT_EQ(column(table, id, name)->toText(u"<null>"_s), QString());
    // Runs deferred deletions so the saved dialog is gone before the next case opens one.
    settle();
  }
}

// Bad input in every dialog: nothing is written, the dialog stays open and, for a number, says
// which field and why; an empty name keeps the dialog open without writing.
TEST_F(ProfileDialogsTest, BadInputWritesNothingAndKeepsTheDialogOpen) {
  ProfilesScreen& s = screen();
  using Opener = std::function<ProfileRecordDialog*()>;
  const Opener material = [&] {
    return s.openMaterialDialog();
  };
  const Opener preset = [&] {
    return s.openHardwarePresetDialog();
  };
  const Opener consumable = [&] {
    return s.openConsumableDialog();
  };
  // Cases with an empty message are the empty-name ones, where no error text is expected; the
  // others name one number field and the exact message it must produce.
  const struct {
    const char* label;
    Opener open;
    const char* table;
    int fieldIndex;  // in the dialog's field order; 0 is the name
    const char* text;
    const char* message;
  } cases[] = {
      {"material, empty name", material, "materials", 0, "   ", ""},
      {"material, grams with letters", material, "materials", 4, "bin",
       "«Makara Gramajı (g)» alanına geçerli bir sayı girin (örnek: 12,5)."},
      {"material, negative price", material, "materials", 5, "-650",
       "«Makara Fiyatı (TL)» alanı negatif olamaz."},
      {"material, thousands point", material, "materials", 5, "1.234,56",
       "«Makara Fiyatı (TL)» alanına geçerli bir sayı girin (örnek: 12,5)."},
      {"preset, empty name", preset, "hardware_presets", 0, "", ""},
      {"preset, letters", preset, "hardware_presets", 2, "bir lira",
       "«Birim Fiyat (TL)» alanına geçerli bir sayı girin (örnek: 12,5)."},
      {"preset, negative", preset, "hardware_presets", 2, "-0,5", "«Birim Fiyat (TL)» alanı negatif olamaz."},
      {"consumable, empty name", consumable, "consumables", 0, "", ""},
      {"consumable, negative lifespan", consumable, "consumables", 2, "-500",
       "«Ömür (saat)» alanı negatif olamaz."},
      {"consumable, used hours unreadable", consumable, "consumables", 3, ",",
       "«Şimdiye Kadar Kullanılan Saat» alanına geçerli bir sayı girin (örnek: 12,5)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString table = QString::fromUtf8(c.table);
    const long long before = count(table);
    // The QPointer turns null if the dialog is deleted, which is how the later check notices a
    // dialog that closed.
    QPointer<ProfileRecordDialog> dialog = c.open();
    // The children come back in the dialog's field order, so index 0 is the name as the case table
    // assumes.
    const auto fields = dialog->findChildren<PlivanTextField*>();
    // A valid name is typed first so that only the field under test can cause the rejection.
    if (c.fieldIndex != 0) type(fields[0], u"Adı olan kayıt"_s);
    // Pasted or set text reaches the field past its key filter.
    fields[c.fieldIndex]->setText(QString::fromUtf8(c.text));
    // Clicks the real save button, not save(), so the button's path is what gets checked.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(count(table), before);
    EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.message));
    // Only number errors carry a message; for them the field's help text and the bottom message
    // must show the same words as errorText.
    if (*c.message != '\0') {
      EXPECT_EQ(fields[c.fieldIndex]->help(), QString::fromUtf8(c.message));
      BottomMessage* shown = BottomMessage::current(dialog);
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->text(), QString::fromUtf8(c.message));
    }
    // Closes without saving and lets the dialog be deleted before the next case.
    dialog->reject();
    settle();
  }
}

// A write the database refuses is shown, and the dialog stays open with what was typed.
TEST_F(ProfileDialogsTest, AFailedWriteIsShownAndTheDialogStaysOpen) {
  ProfilesScreen& s = screen();
  MaterialDialog* dialog = s.openMaterialDialog();
  type(dialog->nameField(), u"Kaydedilemeyen PLA"_s);
  // With the table renamed, the save has no materials table to write into and must fail.
  database().execute(u"ALTER TABLE materials RENAME TO materials_aside"_s);
  EXPECT_FALSE(dialog->save());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->nameField()->text(), u"Kaydedilemeyen PLA"_s);
  // The database error names the missing table, and the bottom message shows it behind "Hata: ".
  EXPECT_TRUE(dialog->errorText().contains(u"materials"_s)) << dialog->errorText().toStdString();
  BottomMessage* shown = BottomMessage::current(dialog);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), u"Hata: "_s + dialog->errorText());
  // The failure also puts the materials tab into its error state.
  EXPECT_EQ(s.tab(ProfilesScreen::materialsTab)->state(), ProfileTab::State::error);

  // Restoring the name and saving the same still-open dialog succeeds and returns the tab to its
  // list state.
  database().execute(u"ALTER TABLE materials_aside RENAME TO materials"_s);
  EXPECT_TRUE(dialog->save());
  EXPECT_EQ(count(u"materials"_s), 4);
  EXPECT_EQ(s.tab(ProfilesScreen::materialsTab)->state(), ProfileTab::State::list);
}

// Letters and the minus sign cannot be typed into the number fields; an emptied number field
// takes the value a new record starts with.
TEST_F(ProfileDialogsTest, NumberFieldsTakeOnlyDigitsAndAnEmptyOneTakesTheStartValue) {
  ProfilesScreen& s = screen();
  ConsumableDialog* dialog = s.openConsumableDialog();
  type(dialog->nameField(), u"Tabla"_s);
  // Typed key by key, "a-12,5x" loses the letters and the minus and keeps "12,5".
  type(dialog->priceField(), u"a-12,5x"_s);
  EXPECT_EQ(dialog->priceField()->text(), u"12,5"_s);
  // An emptied lifespan field is saved as 500, the same value a new consumable dialog starts with.
  type(dialog->lifespanField(), {});
  // A point is accepted as the decimal sign here and stores 12.5, unlike the "1.234,56" case,
  // which mixes point and comma.
  type(dialog->usedHoursField(), u"12.5"_s);
  ASSERT_TRUE(dialog->save());
  const QString id = QString::number(clock_.epochMicroseconds());
  EXPECT_EQ(column(u"consumables"_s, id, u"price"_s)->toDouble(), 12.5);
  EXPECT_EQ(column(u"consumables"_s, id, u"lifespan_hours"_s)->toDouble(), 500);
  EXPECT_EQ(column(u"consumables"_s, id, u"used_hours"_s)->toDouble(), 12.5);
}

// Checks each dialog's title, its field texts from top to bottom and that each line edit's
// accessible name is its field label.
TEST_F(ProfileDialogsTest, DialogsStartWithTheirTitlesAndValues) {
  ProfilesScreen& s = screen();
  const struct {
    std::function<ProfileRecordDialog*()> open;
    const char* title;
    const char* texts;  // the fields top to bottom, separated by "|"
  } cases[] = {
      {[&] { return s.openMaterialDialog(); }, "Yeni Malzeme Ekle", "||PLA|Siyah|1000|650"},
      {[&] { return s.openMaterialDialog(rowOf(ProfilesScreen::materialsTab, u"seed_mat_2"_s)); },
       "Malzemeyi Düzenle", "Porima PETG Beyaz|Porima|PETG|Beyaz|1000|580"},
      {[&] { return s.openHardwarePresetDialog(); }, "Yeni Ek Donanım Ekle", "|Vida & Somun|1,50"},
      {[&] { return s.openHardwarePresetDialog(rowOf(ProfilesScreen::hardwareTab, u"seed_hw_1"_s)); },
       "Donanımı Düzenle", "M3x10 İnbus Civata|Vida & Somun|0,75"},
      {[&] { return s.openConsumableDialog(); }, "Yeni Sarf Parçası Ekle", "|350|500|0"},
      {[&] { return s.openConsumableDialog(rowOf(ProfilesScreen::consumablesTab, u"seed_con_2"_s)); },
       "Sarf Parçasını Düzenle", "PEI Dokulu Manyetik Tabla|600|1200|120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ProfileRecordDialog* dialog = c.open();
    EXPECT_EQ(dialog->title(), QString::fromUtf8(c.title));
    QStringList texts;
    for (PlivanTextField* field : dialog->findChildren<PlivanTextField*>()) {
      texts << field->text();
      EXPECT_EQ(field->lineEdit()->accessibleName(), field->label());
    }
    // For a new material, "||PLA|Siyah|1000|650" means empty name and brand, then type, colour,
    // spool grams and price.
    EXPECT_EQ(texts.join(u'|'), QString::fromUtf8(c.texts));
    dialog->reject();
    settle();
  }
}

}  // namespace
}  // namespace plivan
