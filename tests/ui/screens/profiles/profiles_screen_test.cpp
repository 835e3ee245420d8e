/*
 * Drives the profiles screen through its real widgets over the seeded database file the fixture
 * provides. Each test acts the way a user would, through buttons, keys, dialogs or the
 * accessibility interface. It then checks two things: the table rows, via count and column, and
 * the card titles the tab models hold. Writes are followed by settle() before the lists are read.
 * The fixture clock is advanced before saves so that a saved record is newer than the seeded ones
 * and can be expected first in a newest-first list.
 */
#include "ui/screens/profiles/profiles_screen.h"

#include "data/database/database_change_notifier.h"
#include "data/repositories/material_repository.h"
#include "profiles_fixture.h"
#include "support/run_task.h"
#include "ui/dialogs/printer_form/printer_form_dialog.h"
#include "ui/screens/profiles/consumable_dialog.h"
#include "ui/screens/profiles/hardware_preset_dialog.h"
#include "ui/screens/profiles/material_dialog.h"
#include "ui/screens/profiles/profile_card_delegate.h"
#include "ui/screens/profiles/profile_card_model.h"
#include "ui/screens/profiles/profile_list_view.h"
#include "ui/screens/profiles/profile_tab.h"
#include "ui/screens/profiles/profiles_controller.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

class ProfilesScreenTest : public test::ProfilesFixture {
 protected:
  // Reads the card straight from the tab's model. The row must exist, so callers either use a
  // seeded position or look the row up by title first.
  const ProfileCard& card(int tab, int row) { return screen().tab(tab)->model()->card(row); }

  // The dialog a tab's add button or a row's edit button opened.
  template <typename Dialog>
  Dialog* openedDialog() {
    // findChild searches every descendant of the screen. EXPECT_NE is used rather than ASSERT_NE
    // because gtest's ASSERT macros only work in functions returning void, so callers repeat the
    // check with their own ASSERT.
    auto* dialog = screen().findChild<Dialog*>();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
};

TEST_F(ProfilesScreenTest, ShowsTheTitleTheFiveTabsAndTheStoredRecordsAsCards) {
  ProfilesScreen& s = screen();
  EXPECT_EQ(s.titleLabel()->text(), u"Atölye Profilleri"_s);
  QStringList tabs;
  for (int i = 0; i < s.tabBar()->count(); ++i) tabs << s.tabBar()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{u"Yazıcılar"_s, u"Malzemeler"_s, u"Stok (Makaralar)"_s, u"Ek Donanım"_s,
                               u"Sarf Parçaları"_s}));
  // The spool page only becomes visible once its tab is current, and the screen must hand back the
  // same spool tab object the fixture holds.
  s.setCurrentTab(ProfilesScreen::spoolsTab);
  EXPECT_TRUE(spoolTab_->isVisible());
  EXPECT_EQ(s.spoolTab(), spoolTab_);

  // Seeded at the same moment, so the newest-first order among them is the database's.
  EXPECT_EQ(titles(ProfilesScreen::printersTab).size(), 2);
  // The two seeded printers share a creation time, so their order is not fixed; each row is
  // matched by id instead of by position.
  for (int row = 0; row < 2; ++row) {
    const ProfileCard& printer = card(ProfilesScreen::printersTab, row);
    if (printer.id == u"seed_printer_1"_s) {
      EXPECT_EQ(printer.subtitle, u"Bambu Lab • 200 W • 0.4 mm Nozzle"_s);
      EXPECT_EQ(printer.figure, u"5,60 TL/sa"_s);
    } else {
      EXPECT_EQ(printer.subtitle, u"Creality • 150 W • 0.4 mm Nozzle"_s);
      EXPECT_EQ(printer.figure, u"5,00 TL/sa"_s);
    }
  }
  EXPECT_EQ(
      titles(ProfilesScreen::hardwareTab),
      (QStringList{u"M3 Pirinç Heat-Set Insert"_s, u"6x3 Neodimyum Mıknatıs"_s, u"M3x10 İnbus Civata"_s}));
  EXPECT_EQ(card(ProfilesScreen::hardwareTab, 2).subtitle, u"Vida & Somun"_s);
  EXPECT_EQ(card(ProfilesScreen::hardwareTab, 2).figure, u"0,75 TL / adet"_s);
  // Materials and consumables are found by id, so these checks hold whatever order the other rows
  // take; a missing id checks nothing at all.
  for (const ProfileCard& material : s.tab(ProfilesScreen::materialsTab)->model()->cards()) {
    if (material.id != u"seed_mat_2"_s) continue;
    EXPECT_EQ(material.subtitle, u"PETG • Beyaz • 1000 g"_s);
    EXPECT_EQ(material.figure, u"580,00 TL/kg"_s);
    EXPECT_EQ(material.figureNote, u"580,00 TL / makara"_s);
  }
  for (const ProfileCard& consumable : s.tab(ProfilesScreen::consumablesTab)->model()->cards()) {
    if (consumable.id != u"seed_con_1"_s) continue;
    // Remaining life is lifetime minus hours used, 500 − 65 = 435 h; with hours left the warning
    // flag stays off.
    EXPECT_EQ(consumable.subtitle, u"Kullanılan: 65 sa / Ömür: 500 sa (Kalan: 435 sa)"_s);
    EXPECT_EQ(consumable.figure, u"0,70 TL/sa"_s);
    EXPECT_FALSE(consumable.warning);
  }
}

// Each tab over the real file: add through the add button and the dialog (the new record comes
// first), edit through the row's edit button, delete through its delete button.
TEST_F(ProfilesScreenTest, AddEditAndDeleteOnEveryCardTab) {
  // One entry per card tab: its index, the backing table, and the names typed when adding and when
  // editing. The spool tab has no entry.
  struct Case {
    int tab;
    const char* table;
    const char* added;
    const char* edited;
  };
  const Case cases[] = {
      {ProfilesScreen::printersTab, "printers", "Prusa MK4", "Prusa MK4S"},
      {ProfilesScreen::materialsTab, "materials", "Elegoo PLA Gri", "Elegoo PLA+ Gri"},
      {ProfilesScreen::hardwareTab, "hardware_presets", "M4 Somun", "M4 Kilitli Somun"},
      {ProfilesScreen::consumablesTab, "consumables", "Kayış GT2", "Kayış GT2 6 mm"},
  };
  ProfilesScreen& s = screen();
  for (const Case& c : cases) {
    // Tags every failure in this iteration with the table name, so the failing case can be told
    // apart.
    SCOPED_TRACE(c.table);
    const QString table = QString::fromUtf8(c.table);
    s.setCurrentTab(c.tab);
    ProfileTab* tab = s.tab(c.tab);
    const long long before = count(table);
    // Fills whichever dialog the preceding click opened, then saves it. The printer form must be
    // switched to custom mode before its name field is used, and it saves through a task run to
    // completion. The other tabs share ProfileRecordDialog, whose first text field is the name.
    // The one-second clock step makes every save newer than what is already stored.
    const auto writeName = [&](const char* name) {
      clock_.advance(std::chrono::seconds(1));
      if (c.tab == ProfilesScreen::printersTab) {
        auto* dialog = openedDialog<PrinterFormDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->setMode(PrinterFormDialog::Mode::custom);
        type(dialog->nameField(), QString::fromUtf8(name));
        test::runTask(dialog->save());
      } else {
        auto* dialog = openedDialog<ProfileRecordDialog>();
        ASSERT_NE(dialog, nullptr);
        auto* nameField = dialog->findChildren<PlivanTextField*>().front();
        type(nameField, QString::fromUtf8(name));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
      }
      // Lets the save and the reload it causes finish before the caller counts rows or reads
      // titles.
      settle();
    };

    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    writeName(c.added);
    EXPECT_EQ(count(table), before + 1);
    // The hardware tab is not required to put the new preset first, so its row is found by name
    // below rather than assumed to be 0.
    if (c.tab != ProfilesScreen::hardwareTab) {
      EXPECT_EQ(titles(c.tab).front(), QString::fromUtf8(c.added));
    }
    const int row = static_cast<int>(titles(c.tab).indexOf(QString::fromUtf8(c.added)));
    ASSERT_GE(row, 0);
    const QString id = card(c.tab, row).id;
    EXPECT_EQ(column(table, id, u"name"_s)->toText(), QString::fromUtf8(c.added));

    // Making the row current should move the list's single edit and delete buttons onto it;
    // actionRow confirms this before the click.
    tab->list()->setCurrentIndex(tab->model()->index(row, 0));
    ASSERT_EQ(tab->list()->actionRow(), row);
    QTest::mouseClick(tab->list()->editButton(), Qt::LeftButton);
    writeName(c.edited);
    // An edit keeps the id and the row count; only the name column changes.
    EXPECT_EQ(count(table), before + 1);
    EXPECT_EQ(column(table, id, u"name"_s)->toText(), QString::fromUtf8(c.edited));
    EXPECT_TRUE(titles(c.tab).contains(QString::fromUtf8(c.edited)));

    // The row is looked up again because an edit can move the record within the list.
    const int editedRow = static_cast<int>(titles(c.tab).indexOf(QString::fromUtf8(c.edited)));
    tab->list()->setCurrentIndex(tab->model()->index(editedRow, 0));
    QTest::mouseClick(tab->list()->deleteButton(), Qt::LeftButton);
    // The count is read right after the click with no settle, so the delete must already have
    // reached the database.
    EXPECT_EQ(count(table), before);
    EXPECT_FALSE(column(table, id, u"name"_s).has_value());
    EXPECT_FALSE(titles(c.tab).contains(QString::fromUtf8(c.edited)));
  }
}

TEST_F(ProfilesScreenTest, EditingMovesTheRecordToTheTopOfItsList) {
  ProfilesScreen& s = screen();
  const QStringList before = titles(ProfilesScreen::materialsTab);
  const QString last = before.back();
  clock_.advance(std::chrono::seconds(5));
  // Saving the last material unchanged, after the clock has moved five seconds, must be enough to
  // bring it to the front without adding a row.
  s.openMaterialDialog(static_cast<int>(before.size()) - 1)->save();
  EXPECT_EQ(titles(ProfilesScreen::materialsTab).front(), last);
  EXPECT_EQ(titles(ProfilesScreen::materialsTab).size(), before.size());
}

TEST_F(ProfilesScreenTest, DeletingTheOnlyPrinterShowsTheEmptyStateWhoseButtonAdds) {
  ProfilesScreen& s = screen();
  ProfileTab* tab = s.tab(ProfilesScreen::printersTab);
  // The row is removed with SQL behind the screen's back, so reload() is what brings the list down
  // to one card.
  database().execute(u"DELETE FROM printers WHERE id = ?"_s, {Value(u"seed_printer_2"_s)});
  s.reload();
  ASSERT_EQ(titles(ProfilesScreen::printersTab), QStringList{u"Bambu Lab P1S"_s});
  EXPECT_EQ(tab->state(), ProfileTab::State::list);
  // No row is made current first; the only card must already carry the delete button.
  QTest::mouseClick(tab->list()->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(count(u"printers"_s), 0);
  EXPECT_EQ(tab->state(), ProfileTab::State::empty);
  EXPECT_TRUE(tab->emptyTitle()->isVisible());
  EXPECT_EQ(tab->emptyTitle()->text(), u"Kayıtlı Yazıcı Yok"_s);
  EXPECT_EQ(tab->emptyAddButton()->text(), u"Yeni Yazıcı Ekle"_s);
  // The empty state's button opens the same printer form as the add button, titled for a new
  // printer.
  QTest::mouseClick(tab->emptyAddButton(), Qt::LeftButton);
  auto* dialog = s.findChild<PrinterFormDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), u"Yeni Yazıcı Ekle"_s);
}

TEST_F(ProfilesScreenTest, EmptyTabsSayWhatToAdd) {
  for (const char* table : {"materials", "hardware_presets", "consumables"}) {
    // The three tables are emptied before screen() is called, so the screen finds them empty.
    // Printers are left in place so the list state can be contrasted at the end.
    database().execute(u"DELETE FROM "_s + QString::fromUtf8(table));
  }
  ProfilesScreen& s = screen();
  const struct {
    int tab;
    const char* title;
    const char* button;
    const char* add;
  } cases[] = {
      {ProfilesScreen::materialsTab, "Kayıtlı Malzeme Yok", "Yeni Malzeme Ekle", "Yeni Malzeme"},
      {ProfilesScreen::hardwareTab, "Ek Donanım Yok", "Yeni Donanım Ekle", "Yeni Donanım"},
      {ProfilesScreen::consumablesTab, "Sarf Parçası Yok", "Yeni Sarf Ekle", "Yeni Sarf Parçası"},
  };
  for (const auto& c : cases) {
    ProfileTab* tab = s.tab(c.tab);
    EXPECT_EQ(tab->state(), ProfileTab::State::empty);
    EXPECT_EQ(tab->emptyTitle()->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(tab->emptyAddButton()->text(), QString::fromUtf8(c.button));
    // The tab's own add button keeps a shorter label than the empty state's button.
    EXPECT_EQ(tab->addButton()->text(), QString::fromUtf8(c.add));
  }
  EXPECT_EQ(s.tab(ProfilesScreen::printersTab)->state(), ProfileTab::State::list);
}

// Local writes made elsewhere reach the lists through the database's change notice; the sync
// notifier reloads too. The spool tab hears every load's materials.
TEST_F(ProfilesScreenTest, ReloadsOnChangesMadeElsewhereAndHandsOnTheMaterials) {
  ProfilesScreen& s = screen();
  // The spy is made before the insert so it catches the load that follows it.
  QSignalSpy loaded(&s, &ProfilesScreen::materialsLoaded);
  MaterialEntity material;
  material.id = u"dis_1"_s;
  material.name = u"Polymaker PolyTerra Mavi"_s;
  material.spoolPrice = 700;
  material.createdAt = material.updatedAt = LocalDateTime::fromEpochMicroseconds(clock_.epochMicroseconds());
  // The insert goes through a repository, not the screen, so only the database's change notice can
  // make the list show it.
  MaterialRepository(database(), clock_).insert(material);
  settle();
  EXPECT_EQ(titles(ProfilesScreen::materialsTab).front(), u"Polymaker PolyTerra Mavi"_s);
  ASSERT_GE(loaded.count(), 1);
  const auto handed = loaded.last().at(0).value<QList<MaterialEntity>>();
  // Four materials: the inserted one first, followed by the seeded ones.
  ASSERT_EQ(handed.size(), 4);
  EXPECT_EQ(handed.front().id, u"dis_1"_s);

  {
    // A row that arrives with the change notices held back, as a sync run's would before it
    // tells the screens.
    const QSignalBlocker quiet(&database().changes());
    database().execute(u"DELETE FROM materials WHERE id = ?"_s, {Value(u"dis_1"_s)});
    settle();
  }
  EXPECT_TRUE(titles(ProfilesScreen::materialsTab).contains(u"Polymaker PolyTerra Mavi"_s));
  // The sync notifier is a second reload trigger. No settle follows it, so the list must already
  // be updated when notify() returns.
  services_->syncNotifier.notify();
  EXPECT_FALSE(titles(ProfilesScreen::materialsTab).contains(u"Polymaker PolyTerra Mavi"_s));
}

TEST_F(ProfilesScreenTest, ALoadErrorShowsTheMessageAndTryAgainReadsAgain) {
  ProfilesScreen& s = screen();
  // With the table renamed, the consumables read fails. The printers tab lands in the error state
  // as well, so one failed read reaches tabs other than its own.
  database().execute(u"ALTER TABLE consumables RENAME TO consumables_aside"_s);
  s.reload();
  for (int tab : {ProfilesScreen::printersTab, ProfilesScreen::consumablesTab}) {
    ProfileTab* page = s.tab(tab);
    EXPECT_EQ(page->state(), ProfileTab::State::error);
    // The message must name the missing table; on failure it is printed so the actual text can be
    // seen.
    EXPECT_TRUE(page->errorMessage()->text().contains(u"consumables"_s))
        << page->errorMessage()->text().toStdString();
    EXPECT_EQ(page->retryButton()->text(), u"Tekrar Dene"_s);
  }
  s.setCurrentTab(ProfilesScreen::consumablesTab);
  // Visibility is checked only after switching, because only the current tab's page is shown.
  EXPECT_TRUE(s.tab(ProfilesScreen::consumablesTab)->retryButton()->isVisible());
  EXPECT_FALSE(s.tab(ProfilesScreen::consumablesTab)->list()->isVisible());

  database().execute(u"ALTER TABLE consumables_aside RENAME TO consumables"_s);
  settle();
  // Once the table is back, the retry click reads again and the two seeded consumables return as a
  // list.
  QTest::mouseClick(s.tab(ProfilesScreen::consumablesTab)->retryButton(), Qt::LeftButton);
  EXPECT_EQ(s.tab(ProfilesScreen::consumablesTab)->state(), ProfileTab::State::list);
  EXPECT_EQ(titles(ProfilesScreen::consumablesTab).size(), 2);
}

// Keyboard and screen reader: Enter edits the current row, Delete removes it, the row's buttons
// have names and do through the accessibility bus what a click does, rows say what they show.
TEST_F(ProfilesScreenTest, RowsAreReachableByKeyboardAndThroughAccessibility) {
  ProfilesScreen& s = screen();
  s.setCurrentTab(ProfilesScreen::hardwareTab);
  ProfileListView* list = s.tab(ProfilesScreen::hardwareTab)->list();
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  // Down moves from row 0 to row 1, and Return opens that record's edit dialog.
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex().row(), 1);
  QTest::keyClick(list, Qt::Key_Return);
  auto* dialog = s.findChild<HardwarePresetDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), u"Donanımı Düzenle"_s);
  EXPECT_EQ(dialog->nameField()->text(), u"6x3 Neodimyum Mıknatıs"_s);
  // Rejecting closes the dialog without saving, so the preset count below still starts from the
  // seeded three.
  dialog->reject();
  settle();

  // The list's accessible children are its rows; each row's name joins title, subtitle and figure
  // with commas.
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(row, nullptr);
  QString names;
  for (int i = 0; i < row->childCount(); ++i) names += row->child(i)->text(QAccessible::Name) + u"\n"_s;
  EXPECT_TRUE(names.contains(u"M3x10 İnbus Civata, Vida & Somun, 0,75 TL / adet"_s)) << names.toStdString();

  EXPECT_EQ(list->editButton()->accessibleName(), u"Düzenle"_s);
  EXPECT_EQ(list->deleteButton()->accessibleName(), u"Sil"_s);
  // The delete button's description names the current row (row 1), so a screen reader can say
  // which record it removes.
  EXPECT_EQ(list->deleteButton()->accessibleDescription(), u"6x3 Neodimyum Mıknatıs"_s);
  QAccessibleInterface* remove = QAccessible::queryAccessibleInterface(list->deleteButton());
  ASSERT_NE(remove->actionInterface(), nullptr);
  // The press action is polled for up to two seconds because it may finish later; removing row 1
  // of the three seeded presets leaves 2.
  remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return count(u"hardware_presets"_s) == 2; }, 2000));
  EXPECT_FALSE(column(u"hardware_presets"_s, u"seed_hw_2"_s, u"name"_s).has_value());

  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  const QString first = card(ProfilesScreen::hardwareTab, 0).id;
  // Delete on the focused list removes the current row, here the first, which leaves one preset.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(count(u"hardware_presets"_s), 1);
  EXPECT_FALSE(column(u"hardware_presets"_s, first, u"name"_s).has_value());
}

// The mouse reaches the delete icon of any row: the buttons move to the row under it.
TEST_F(ProfilesScreenTest, TheRowUnderTheMouseGetsTheButtons) {
  ProfilesScreen& s = screen();
  s.setCurrentTab(ProfilesScreen::materialsTab);
  settle();
  ProfileListView* list = s.tab(ProfilesScreen::materialsTab)->list();
  // Row 0 is current, so the buttons start there; hovering row 2's delete area has to move them.
  list->setCurrentIndex(list->model()->index(0, 0));
  const QString third = card(ProfilesScreen::materialsTab, 2).id;
  const QRect row = list->visualRect(list->model()->index(2, 0));
  // deleteRect gives the spot inside a row's rect where the delegate paints the delete icon; the
  // mouse is placed on its centre.
  QTest::mouseMove(list->viewport(), ProfileCardDelegate::deleteRect(row).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->actionRow() == 2; }, 2000));
  // The button's centre is mapped from its own coordinates to the viewport's, so indexAt can
  // confirm the button sits over row 2.
  const QPoint onButton = list->viewport()->mapFromGlobal(
      list->deleteButton()->mapToGlobal(list->deleteButton()->rect().center()));
  EXPECT_EQ(list->indexAt(onButton).row(), 2);
  QTest::mouseClick(list->deleteButton(), Qt::LeftButton);
  EXPECT_FALSE(column(u"materials"_s, third, u"name"_s).has_value());
  // The three seeded materials, less the deleted one.
  EXPECT_EQ(count(u"materials"_s), 2);
}

TEST_F(ProfilesScreenTest, TheTabBarStartsAtTheLeftBelowSixHundredPixels) {
  ProfilesScreen& s = screen();
  const struct {
    int width;
    bool centred;
  } cases[] = {{599, false}, {600, true}, {420, false}, {1280, true}};
  for (const auto& c : cases) {
    s.resize(c.width, 700);
    settle();
    EXPECT_EQ(s.isTabBarCentred(), c.centred) << c.width;
  }
  // Where the bar has room to spare it stands in the middle; on a narrow window at the left.
  s.resize(1280, 700);
  settle();
  const int wideLeft = s.tabBar()->mapTo(&s, QPoint(0, 0)).x();
  // Counts as centred when the bar's midpoint lies within 4 pixels of the screen's midpoint.
  EXPECT_NEAR(wideLeft + s.tabBar()->width() / 2, s.width() / 2, 4);
  s.resize(420, 700);
  settle();
  // On the narrow screen the bar starts 32 pixels in and, with the same margin on the right, is at
  // most 420 − 64 = 356 pixels wide.
  EXPECT_EQ(s.tabBar()->mapTo(&s, QPoint(0, 0)).x(), 32);
  EXPECT_LE(s.tabBar()->width(), 420 - 64);
}

}  // namespace
}  // namespace plivan
