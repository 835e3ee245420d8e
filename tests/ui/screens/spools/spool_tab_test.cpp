/*
 * Tests the spools tab as a widget: its empty, error and list states, the spool form and weighing
 * dialog as typed into, the card menu by mouse and keyboard, movement history, reloads after
 * outside writes, screen reader names, the add button's width rule, and the drawn fill bars. SetUp
 * gives every test one material. The tab is built lazily on the fixture's services, given the
 * materials, sized, shown and settled. Dialogs are found as visible children of the tab after
 * settling. TearDown destroys the tab and settles before the fixture's destructor drops the
 * services.
 */
#include "ui/screens/spools/spool_tab.h"

#include "core/stock/stock_service.h"
#include "data/database/sqlite_database.h"
#include "spool_fixture.h"
#include "ui/screens/spools/movement_history_dialog.h"
#include "ui/screens/spools/spool_card_delegate.h"
#include "ui/screens/spools/spool_form_dialog.h"
#include "ui/screens/spools/spool_list_model.h"
#include "ui/screens/spools/spool_tab_controller.h"
#include "ui/screens/spools/weighing_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

class SpoolTabTest : public SpoolFixture {
 protected:
  // Every test has one material, m1, named "PLA Siyah", with the default type and colour.
  void SetUp() override { addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah")); }
  // gtest runs TearDown before the fixture destructor, so the tab and any deferred deletes are
  // gone while the services still exist.
  void TearDown() override {
    tab_.reset();
    settle();
  }

  // Built lazily so that spools added before the first call are in its first read. After that,
  // outside writes need a reload or a notification.
  SpoolTab& tab() {
    if (!tab_) {
      tab_ = std::make_unique<SpoolTab>(*services_);
      tab_->setMaterials(materials());
      tab_->resize(1000, 700);
      tab_->show();
      settle();
    }
    return *tab_;
  }
  // Each round delivers pending deferred deletes and then the other pending events. Three rounds
  // also handle events posted while the round before was handled.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  // Returns the first visible dialog of that type under the tab, skipping hidden ones left from
  // earlier. It returns null when none is open.
  template <typename Dialog>
  Dialog* openDialog() {
    settle();
    for (Dialog* dialog : tab().findChildren<Dialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  QStringList listedNames() {
    QStringList names;
    const QAbstractItemModel* model = tab().list()->model();
    // Goes through the view's own model, so the names come in the order the list shows them.
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    return names;
  }
  QString listedRole(int row, int role) { return tab().list()->model()->index(row, 0).data(role).toString(); }
  // Clears and types through key events, so the field's input filtering and change handling run as
  // they would for a user; setText skips both. An empty text leaves the field empty.
  static void retype(PlivanTextField* field, const QString& text) {
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
  }
  static QStringList entries(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }
  // Returns null when no action has exactly that text.
  static QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  std::unique_ptr<SpoolTab> tab_;
};

// With no spools the tab offers a first-spool button. A search that finds nothing shows a
// different message and hides that button. Clearing the search brings the list back.
TEST_F(SpoolTabTest, EmptyListOffersTheFirstSpoolAndAFruitlessSearchSaysSo) {
  EXPECT_EQ(tab().shownState(), QStringLiteral("empty"));
  EXPECT_EQ(tab().emptyLabel()->text(), QStringLiteral("Henüz kayıtlı makara bulunmuyor."));
  EXPECT_TRUE(tab().firstSpoolButton()->isVisible());
  tab().firstSpoolButton()->click();
  SpoolFormDialog* form = openDialog<SpoolFormDialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), QStringLiteral("Yeni Makara Ekle"));
  form->reject();

  addSpool(QStringLiteral("m1"), 1000);
  // The tab was built before this spool existed, so its controller reads again.
  tab().controller().reload();
  EXPECT_EQ(tab().shownState(), QStringLiteral("list"));
  QTest::keyClicks(tab().searchField()->lineEdit(), QStringLiteral("petg"));
  EXPECT_EQ(tab().shownState(), QStringLiteral("empty"));
  EXPECT_EQ(tab().emptyLabel()->text(), QStringLiteral("Aramaya uygun makara bulunamadı."));
  EXPECT_FALSE(tab().firstSpoolButton()->isVisible());
  tab().searchField()->lineEdit()->clear();
  EXPECT_EQ(tab().shownState(), QStringLiteral("list"));
}

// Adding through the form checks the defaults, trims the label and reads a comma as the decimal
// point. It also stores the clock's current time as the purchase date, leaves an empty tare unset,
// and asks the profiles to reload once.
TEST_F(SpoolTabTest, AddingThroughTheFormListsTheSpoolAndAsksTheProfilesToReload) {
  QSignalSpy reloads(&tab(), &SpoolTab::profilesReloadRequested);
  tab().addButton()->click();
  SpoolFormDialog* form = openDialog<SpoolFormDialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->materialChoice()->currentText(), QStringLiteral("PLA Siyah (PLA • Siyah)"));
  EXPECT_EQ(form->initialField()->text(), QStringLiteral("1000"));
  EXPECT_EQ(form->thresholdField()->text(), QStringLiteral("100"));
  QTest::keyClicks(form->labelField()->lineEdit(), QStringLiteral("  Raf 2  "));
  retype(form->initialField(), QStringLiteral("750"));
  QTest::keyClicks(form->priceField()->lineEdit(), QStringLiteral("480,50"));
  form->saveButton()->click();
  EXPECT_FALSE(form->isVisible());

  EXPECT_EQ(reloads.count(), 1);
  EXPECT_EQ(listedNames(), QStringList{QStringLiteral("Raf 2")});
  EXPECT_EQ(listedRole(0, SpoolListModel::remainingLineRole), QStringLiteral("Kalan: 750.0 g / 750 g"));
  // 480.50 TL for 750 g is 480.5 / 0.75 = 640.666…, shown as 640,67 TL/kg.
  EXPECT_EQ(listedRole(0, SpoolListModel::pricePerKgRole), QStringLiteral("640,67 TL/kg"));
  const QString id = listedRole(0, SpoolListModel::spoolIdRole);
  EXPECT_EQ(stored(id)->purchaseDate, clock_.now());
  EXPECT_FALSE(stored(id)->spoolEmptyWeightGrams.has_value());
}

// Without a material there is nothing to store a spool under: the form says so and stays open.
TEST_F(SpoolTabTest, FormWithoutAnyMaterialWritesNothingAndStaysOpen) {
  // An empty material list leaves the material choice with no selection (index -1).
  tab().setMaterials({});
  tab().addButton()->click();
  SpoolFormDialog* form = openDialog<SpoolFormDialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->materialChoice()->currentIndex(), -1);
  EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("spoolNoMaterial"))->isVisible());
  // Neither the save button nor Return in a field may write or close the form.
  form->saveButton()->click();
  QTest::keyClick(form->labelField()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(database().rowCount(QStringLiteral("spools")), 0);
  EXPECT_EQ(database().rowCount(QStringLiteral("stock_movements")), 0);
  form->reject();
}

// Typed keys are filtered: the minus sign and the letter in "-12a,5" are dropped, leaving "12,5".
// Text that cannot be read as a number gives the starting weight 1000, the threshold 100 and no
// tare.
TEST_F(SpoolTabTest, NumberFieldsTakeOnlyDigitsAndUnreadableNumbersTakeTheirDefaults) {
  tab().addButton()->click();
  SpoolFormDialog* form = openDialog<SpoolFormDialog>();
  ASSERT_NE(form, nullptr);
  for (PlivanTextField* field :
       {form->initialField(), form->tareField(), form->priceField(), form->thresholdField()}) {
    SCOPED_TRACE(field->label().toStdString());
    retype(field, QStringLiteral("-12a,5"));
    EXPECT_EQ(field->text(), QStringLiteral("12,5"));
  }
  const struct {
    QString text;
    double initial;
    double threshold;
    std::optional<double> tare;
  } cases[] = {
      {QStringLiteral("12,5"), 12.5, 12.5, 12.5},       {QStringLiteral("12.5"), 12.5, 12.5, 12.5},
      {QStringLiteral(","), 1000, 100, std::nullopt},   {QStringLiteral("1,2,3"), 1000, 100, std::nullopt},
      {QStringLiteral("   "), 1000, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    for (PlivanTextField* field : {form->initialField(), form->tareField(), form->thresholdField()}) {
      // setText skips the key filter, so text that cannot be read reaches values() unchanged.
      field->setText(c.text);
    }
    const auto values = form->values();
    // Such text still gives a set of values built from the defaults, not a refusal.
    ASSERT_TRUE(values);
    EXPECT_EQ(values->initialWeightGrams, c.initial);
    EXPECT_EQ(values->lowStockThresholdGrams, c.threshold);
    EXPECT_EQ(values->spoolEmptyWeightGrams, c.tare);
  }
  form->reject();
}

// The edit form starts from the stored row, the price shown with a comma and two decimals, and the
// material choice locked. Emptying the label and saving clears the stored name but keeps the other
// fields.
TEST_F(SpoolTabTest, EditFormStartsFromTheStoredSpoolAndAnEmptiedLabelIsCleared) {
  const SpoolWithStock spool =
      addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Açık Kutu #1"), 650.5, 150);
  SpoolEntity full = spool.spool;
  full.spoolEmptyWeightGrams = 220;
  full.notes = QStringLiteral("2. raf");
  // Tare and notes are not taken by addSpool, so they are stored through an update before the form
  // opens.
  StockService(database(), clock_).updateSpool(full);
  // The tab reads again so the edit form starts from the updated row.
  tab().controller().reload();
  tab().openEditForm(spool.spool.id);
  SpoolFormDialog* form = openDialog<SpoolFormDialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), QStringLiteral("Makarayı Düzenle"));
  EXPECT_FALSE(form->materialChoice()->isEnabled());
  EXPECT_EQ(form->labelField()->text(), QStringLiteral("Açık Kutu #1"));
  EXPECT_EQ(form->initialField()->text(), QStringLiteral("1000"));
  EXPECT_EQ(form->tareField()->text(), QStringLiteral("220"));
  EXPECT_EQ(form->priceField()->text(), QStringLiteral("650,50"));
  EXPECT_EQ(form->thresholdField()->text(), QStringLiteral("150"));
  EXPECT_EQ(form->notesField()->text(), QStringLiteral("2. raf"));

  retype(form->labelField(), QString());
  form->saveButton()->click();
  const SpoolEntity after = *stored(spool.spool.id);
  EXPECT_FALSE(after.name.has_value());
  EXPECT_EQ(after.notes, QStringLiteral("2. raf"));
  EXPECT_EQ(after.purchasePrice, 650.5);
  // With no label, the listed name falls back to the material name and the short id.
  EXPECT_EQ(listedNames(), QStringList{QStringLiteral("PLA Siyah #") + spool.spool.shortId()});
}

// The change a weighing would book, as the user types.
TEST_F(SpoolTabTest, WeighingDialogShowsTheDifferenceAsTyped) {
  // Difference = typed grams - 970, shown signed with one decimal. It is red when negative, green
  // when positive and in the plain text colour at zero. For example, "970,5" gives +0.5 g.
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 970);
  tab().openWeighing(spool.spool.id);
  WeighingDialog* dialog = openDialog<WeighingDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("Tartımla Stok Düzelt"));
  EXPECT_EQ(dialog->balanceLabel()->text(), QStringLiteral("Sistemdeki Mevcut Bakiye: 970.0 g"));
  EXPECT_EQ(dialog->gramsField()->text(), QStringLiteral("970"));
  EXPECT_EQ(dialog->noteField()->text(), QStringLiteral("Terazi tartımı ile hassas düzeltme"));
  const QString red = AppTheme::error().name();
  const QString green = AppTheme::success().name();
  const QString neutral = AppTheme::text().name();
  const struct {
    QString typed;
    QString shown;
    QString color;
  } cases[] = {
      {QStringLiteral("900"), QStringLiteral("-70.0 g"), red},
      {QStringLiteral("1000"), QStringLiteral("+30.0 g"), green},
      {QStringLiteral("970,5"), QStringLiteral("+0.5 g"), green},
      {QStringLiteral("969.9"), QStringLiteral("-0.1 g"), red},
      {QStringLiteral("970"), QStringLiteral("+0.0 g"), neutral},
      {QString(), QStringLiteral("+0.0 g"), neutral},  // nothing readable: the current amount
      {QStringLiteral(","), QStringLiteral("+0.0 g"), neutral},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    retype(dialog->gramsField(), c.typed);
    EXPECT_EQ(dialog->differenceLabel()->text(), c.shown);
    // The colour is found by its name inside the label's style sheet.
    EXPECT_TRUE(dialog->differenceLabel()->styleSheet().contains(c.color))
        << dialog->differenceLabel()->styleSheet().toStdString();
  }
  // Letters cannot be typed; text put there by other means reads as the current amount.
  retype(dialog->gramsField(), QStringLiteral("abc"));
  // Letters are dropped by the key filter, so the field is left empty.
  EXPECT_EQ(dialog->gramsField()->text(), QString());
  dialog->gramsField()->setText(QStringLiteral("abc"));
  EXPECT_EQ(dialog->differenceLabel()->text(), QStringLiteral("+0.0 g"));
  // Unreadable text counts as 970, a zero difference, so saving books nothing beyond the opening
  // movement.
  dialog->save();
  EXPECT_EQ(movementsOf(spool.spool.id).size(), 1u);
}

// The spool goes to 970 g first, and the dialog then saves 900 g. The booked movement is 900 - 970
// = -70, with its note trimmed.
TEST_F(SpoolTabTest, SavingAWeighingBooksTheChangeAndTheCardFollows) {
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000);
  tab().controller().reload();
  setRemaining(spool.spool.id, 970);
  // The tab reads again after the first weighing, so the dialog's balance is 970 and not 1000.
  tab().controller().reload();
  // The dialog's movement gets a later time than the weighing before it.
  clock_.advance(std::chrono::seconds(1));
  QSignalSpy reloads(&tab(), &SpoolTab::profilesReloadRequested);
  tab().openWeighing(spool.spool.id);
  WeighingDialog* dialog = openDialog<WeighingDialog>();
  ASSERT_NE(dialog, nullptr);
  retype(dialog->gramsField(), QStringLiteral("900"));
  retype(dialog->noteField(), QStringLiteral("  Fire  "));
  // Return in the grams field saves and closes the dialog like the save button.
  QTest::keyClick(dialog->gramsField()->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  const auto movements = movementsOf(spool.spool.id);
  // The three movements are the opening one, the weighing to 970 and this one.
  ASSERT_EQ(movements.size(), 3u);
  EXPECT_EQ(movements[2].type, StockMovementType::manual);
  EXPECT_DOUBLE_EQ(movements[2].grams, -70);
  EXPECT_EQ(movements[2].notes, QStringLiteral("Fire"));
  EXPECT_EQ(listedRole(0, SpoolListModel::remainingLineRole), QStringLiteral("Kalan: 900.0 g / 1000 g"));
  EXPECT_EQ(reloads.count(), 1);
}

// Every status offers weighing, history and edit. An active spool adds finish and archive, a
// finished one adds reactivate and archive, and an archived one adds only reactivate.
TEST_F(SpoolTabTest, CardMenuOffersWhatTheStatusAllows) {
  const QString active = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A")).spool.id;
  const QString finished = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("F")).spool.id;
  const QString archived = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("R")).spool.id;
  StockService stock(database(), clock_);
  stock.finishSpool(finished);
  stock.archiveSpool(archived);
  // The archive switch is turned on so the archived spool is listed too.
  tab().archiveSwitch()->track()->click();
  const QString weigh = QStringLiteral("Tartımla Düzelt");
  const QString history = QStringLiteral("Hareket Geçmişi");
  const QString edit = QStringLiteral("Düzenle");
  const struct {
    QString id;
    QStringList entries;
  } cases[] = {
      {active,
       {weigh, history, edit, QStringLiteral("Bitti Olarak İşaretle"), QStringLiteral("Arşive Kaldır")}},
      {finished,
       {weigh, history, edit, QStringLiteral("Yeniden Aktifleştir"), QStringLiteral("Arşive Kaldır")}},
      {archived, {weigh, history, edit, QStringLiteral("Yeniden Aktifleştir")}},
  };
  for (const auto& c : cases) {
    // The test owns the returned menu and frees it at the end of each round.
    std::unique_ptr<QMenu> menu(tab().buildMenu(c.id));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(menu.get()), c.entries);
    for (QAction* action : menu->actions())
      EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
  }
}

// Weigh, history and edit open their dialogs, found by object name. Finish and archive change the
// stored status, and archiving hides the only spool, so the empty state shows.
TEST_F(SpoolTabTest, MenuEntriesOpenTheDialogsAndChangeTheStatus) {
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A"));
  tab().controller().reload();
  const QString id = spool.spool.id;
  const struct {
    QString entry;
    const char* opens;
  } dialogs[] = {{QStringLiteral("Tartımla Düzelt"), "weighingDialog"},
                 {QStringLiteral("Hareket Geçmişi"), "movementHistoryDialog"},
                 {QStringLiteral("Düzenle"), "spoolFormDialog"}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.entry.toStdString());
    std::unique_ptr<QMenu> menu(tab().buildMenu(id));
    entry(menu.get(), d.entry)->trigger();
    // The dialog may open through posted events, so they are handled before it is looked up.
    settle();
    auto* dialog = tab().findChild<QDialog*>(QString::fromUtf8(d.opens));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    settle();
  }
  std::unique_ptr<QMenu> menu(tab().buildMenu(id));
  entry(menu.get(), QStringLiteral("Bitti Olarak İşaretle"))->trigger();
  EXPECT_EQ(stored(id)->status, SpoolStatus::finished);
  EXPECT_EQ(listedRole(0, SpoolListModel::badgeRole), QStringLiteral("Bitti"));
  // The menu is built again because its entries depend on the new status.
  menu.reset(tab().buildMenu(id));
  entry(menu.get(), QStringLiteral("Arşive Kaldır"))->trigger();
  EXPECT_EQ(stored(id)->status, SpoolStatus::archived);
  EXPECT_EQ(tab().shownState(), QStringLiteral("empty"));
}

TEST_F(SpoolTabTest, TheMenuOpensFromTheCardButtonAndFromTheKeyboard) {
  addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A"));
  tab().controller().reload();
  QListView* list = tab().list();
  const QModelIndex first = list->model()->index(0, 0);
  // The delegate gives the menu button's rectangle inside the card, so the click lands on it
  // whatever the card size.
  const QRect button = SpoolCardDelegate::menuButtonRect(list->visualRect(first));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
  // The menu opens as a popup, so it is found as the application's active popup widget.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Tartımla Düzelt"));
  menu->close();
  settle();

  list->setFocus();
  list->setCurrentIndex(first);
  // Return, Space and the Menu key on the current row each open the same menu.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Menu}) {
    QTest::keyClick(list, key);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << key;
    menu->close();
    settle();
  }
}

// History lists the movements newest first. Incoming amounts are green and outgoing ones red,
// while the opening entry uses the primary colour. Worked example: 1000 - 30 for the print job +
// 30 returned = 1000, and weighing to 990 books -10.
TEST_F(SpoolTabTest, HistoryListsTheMovementsNewestFirst) {
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Kutu"));
  StockService stock(database(), clock_);
  // Five minutes apart, so every movement has its own time. setRemaining moves the clock on by
  // itself.
  clock_.advance(std::chrono::minutes(5));
  stock.recordPrintJobUsage(QStringLiteral("Vazo"), QStringLiteral("job1"), {{spool.spool.id, 30.0}});
  clock_.advance(std::chrono::minutes(5));
  stock.returnPrintJobUsage(QStringLiteral("job1"), QStringLiteral("İade"));
  setRemaining(spool.spool.id, 990);
  tab().controller().reload();
  tab().openHistory(spool.spool.id);
  auto* dialog = openDialog<MovementHistoryDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("Kutu - Hareket Geçmişi"));
  const QAbstractItemModel* rows = dialog->list()->model();
  const struct {
    const char* label;
    const char* amount;
    QColor color;
    const char* sign;
  } expected[] = {
      {"Elle Düzeltme", "-10.0 g", AppTheme::error(), "-"},
      {"İade (Geri Alma)", "+30.0 g", AppTheme::success(), "+"},
      {"Baskıda Kullanım", "-30.0 g", AppTheme::error(), "-"},
      {"İlk Giriş", "+1000.0 g", AppTheme::primary(), "+"},
  };
  ASSERT_EQ(rows->rowCount(), 4);
  for (int row = 0; row < 4; ++row) {
    const QModelIndex index = rows->index(row, 0);
    EXPECT_EQ(index.data(MovementListModel::labelRole).toString(), QString::fromUtf8(expected[row].label));
    EXPECT_EQ(index.data(MovementListModel::amountRole).toString(), QString::fromUtf8(expected[row].amount));
    EXPECT_EQ(index.data(MovementListModel::colorRole).value<QColor>(), expected[row].color);
    EXPECT_EQ(index.data(MovementListModel::signRole).toString(), QString::fromUtf8(expected[row].sign));
  }
  EXPECT_EQ(rows->index(2, 0).data(MovementListModel::noteRole).toString(),
            QStringLiteral("Baskı işi: Vazo (30.0 g)"));
  const LocalDateTime created = spool.spool.createdAt;
  // The time text is the creation time as year-month-day hour:minute, zero-padded.
  EXPECT_EQ(rows->index(3, 0).data(MovementListModel::timeRole).toString(),
            QStringLiteral("%1-%2-%3 %4:%5")
                .arg(created.year())
                .arg(created.month(), 2, 10, QLatin1Char('0'))
                .arg(created.day(), 2, 10, QLatin1Char('0'))
                .arg(created.hour(), 2, 10, QLatin1Char('0'))
                .arg(created.minute(), 2, 10, QLatin1Char('0')));
  EXPECT_FALSE(dialog->emptyLabel()->isVisible());
  dialog->closeButton()->click();
  EXPECT_FALSE(dialog->isVisible());

  // A dialog built directly with no movements shows its empty message in place of the list.
  MovementHistoryDialog none(QStringLiteral("Boş"), {});
  none.show();
  EXPECT_TRUE(none.emptyLabel()->isVisible());
  EXPECT_EQ(none.emptyLabel()->text(), QStringLiteral("Bu makaraya ait henüz hareket kaydı yok."));
  EXPECT_FALSE(none.list()->isVisible());
}

// A job saved in the calculator or a sync run changes what is left; the tab follows.
TEST_F(SpoolTabTest, ReloadsAfterWritesElsewhereAndAfterASync) {
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000);
  // The tab is built, and reads, before the usage is written.
  tab();
  StockService(database(), clock_)
      .recordPrintJobUsage(QStringLiteral("Vazo"), QStringLiteral("job1"), {{spool.spool.id, 30.0}});
  // A write through another service object on the same database reaches the tab through the event
  // loop within two seconds.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return listedRole(0, SpoolListModel::remainingLineRole) == QStringLiteral("Kalan: 970.0 g / 1000 g");
      },
      2000));

  // A row written through another connection, as a sync run would, is seen once the notifier fires.
  {
    // A separate connection, closed when the block ends; the tab's own connection is not told of
    // this write.
    auto other = SqliteDatabase::open(folder_.filePath(QStringLiteral("plivan.db")));
    other->execute(QStringLiteral("UPDATE stock_movements SET silindi = 1 WHERE print_job_id = 'job1'"));
  }
  settle();
  // Without a notification the tab keeps the old figure.
  EXPECT_EQ(listedRole(0, SpoolListModel::remainingLineRole), QStringLiteral("Kalan: 970.0 g / 1000 g"));
  services_->syncNotifier.notify();
  // Once the notifier fires, the tab reads again at once: job1's movements no longer count, and
  // the spool is back to 1000 g.
  EXPECT_EQ(listedRole(0, SpoolListModel::remainingLineRole), QStringLiteral("Kalan: 1000.0 g / 1000 g"));

  // Hidden, the tab waits until it is shown again.
  tab().hide();
  setRemaining(spool.spool.id, 500);
  settle();
  EXPECT_EQ(listedRole(0, SpoolListModel::remainingLineRole), QStringLiteral("Kalan: 1000.0 g / 1000 g"));
  tab().show();
  EXPECT_EQ(listedRole(0, SpoolListModel::remainingLineRole), QStringLiteral("Kalan: 500.0 g / 1000 g"));
}

// A click on the switch track lists the archived spool, newest first, with its archive badge. The
// screen reader's toggle action turns the switch off again.
TEST_F(SpoolTabTest, ArchiveSwitchWorksByClickAndThroughAccessibility) {
  addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A"));
  const QString archived = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("R")).spool.id;
  StockService(database(), clock_).archiveSpool(archived);
  EXPECT_EQ(listedNames(), QStringList{QStringLiteral("A")});
  PlivanSwitchTrack* track = tab().archiveSwitch()->track();
  QTest::mouseClick(track, Qt::LeftButton);
  EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("R"), QStringLiteral("A")}));
  EXPECT_EQ(listedRole(0, SpoolListModel::badgeRole), QStringLiteral("Arşivde"));

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(track);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Arşiv"));
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(tab().controller().showArchived());
  EXPECT_EQ(listedNames(), QStringList{QStringLiteral("A")});
}

// The label shortens below a width of 700, which is the boundary tested here. The accessible name
// always stays the full label.
TEST_F(SpoolTabTest, AddButtonShortensBelowSevenHundredPixels) {
  const struct {
    int width;
    QString label;
  } cases[] = {{700, QStringLiteral("Yeni Makara Ekle")},
               {699, QStringLiteral("Ekle")},
               {1280, QStringLiteral("Yeni Makara Ekle")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    tab().resize(c.width, 700);
    settle();
    EXPECT_EQ(tab().addButton()->text(), c.label);
    EXPECT_EQ(tab().addButton()->accessibleName(), QStringLiteral("Yeni Makara Ekle"));
  }
}

TEST_F(SpoolTabTest, ALoadFailureShowsTheMessageAndRetryBringsTheListBack) {
  addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A"));
  // The table is renamed before the tab is first built, so its very first read fails.
  database().execute(QStringLiteral("ALTER TABLE spools RENAME TO spools_away"));
  EXPECT_EQ(tab().shownState(), QStringLiteral("error"));
  EXPECT_TRUE(tab().errorLabel()->text().startsWith(QStringLiteral("Makaralar yüklenemedi: ")));
  EXPECT_TRUE(tab().errorLabel()->text().contains(QStringLiteral("spools")));
  database().execute(QStringLiteral("ALTER TABLE spools_away RENAME TO spools"));
  // Retry reads again. With the table back, the list returns.
  tab().retryButton()->click();
  EXPECT_EQ(tab().shownState(), QStringLiteral("list"));
  EXPECT_EQ(listedNames(), QStringList{QStringLiteral("A")});
}

// A failing write shows an error message at the bottom of the tab, with the database text, and
// does not ask the profiles to reload.
TEST_F(SpoolTabTest, AFailedActionShowsItsMessage) {
  const QString id = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A")).spool.id;
  // The tab is built and reads while the ledger table still exists.
  tab();
  database().execute(QStringLiteral("DROP INDEX plivan_idx_stock_movements_ledger"));
  database().execute(QStringLiteral("ALTER TABLE stock_movements RENAME TO stock_movements_away"));
  QSignalSpy reloads(&tab(), &SpoolTab::profilesReloadRequested);
  EXPECT_FALSE(tab().controller().adjustStock(id, 500, QStringLiteral("x")));
  BottomMessage* message = BottomMessage::current(&tab());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->kind(), BottomMessage::Kind::error);
  EXPECT_TRUE(message->text().contains(QStringLiteral("stock_movements"))) << message->text().toStdString();
  EXPECT_EQ(reloads.count(), 0);
}

// Each control, and each card, has a name a screen reader can read.
TEST_F(SpoolTabTest, EveryControlHasANameAScreenReaderCanSay) {
  addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A"));
  tab().controller().reload();
  EXPECT_EQ(tab().searchField()->lineEdit()->accessibleName(), QStringLiteral("Makara veya filament ara"));
  EXPECT_EQ(tab().searchField()->lineEdit()->placeholderText(),
            QStringLiteral("Makara veya filament ara..."));
  EXPECT_EQ(tab().list()->accessibleName(), QStringLiteral("Makaralar"));
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tab().list());
  ASSERT_NE(list, nullptr);
  bool cardNamed = false;
  // The cards are the list's accessible children, each named from its label, its material line and
  // its remaining grams.
  for (int i = 0; i < list->childCount(); ++i) {
    if (list->child(i)
            ->text(QAccessible::Name)
            .startsWith(QStringLiteral("A, PLA Siyah (PLA • Siyah), Kalan:")))
      cardNamed = true;
  }
  EXPECT_TRUE(cardNamed);

  tab().addButton()->click();
  SpoolFormDialog* form = openDialog<SpoolFormDialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->materialChoice()->accessibleName(), QStringLiteral("Filament Profili"));
  const struct {
    PlivanTextField* field;
    const char* name;
  } fields[] = {{form->labelField(), "Makara Adı / Etiket (İsteğe Bağlı)"},
                {form->initialField(), "Başlangıç Net Gram (g)"},
                {form->tareField(), "Boş Makara Dara (g)"},
                {form->priceField(), "Satın Alma Fiyatı (TL)"},
                {form->thresholdField(), "Düşük Stok Eşiği (g)"},
                {form->notesField(), "Notlar (İsteğe Bağlı)"}};
  for (const auto& f : fields) EXPECT_EQ(f.field->lineEdit()->accessibleName(), QString::fromUtf8(f.name));
  form->reject();
}

// What the bars look like: the filled part in the card's colour, an overdrawn spool's bar empty.
TEST_F(SpoolTabTest, FillBarsAreDrawnInTheirColourAndLength) {
  const SpoolWithStock low = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Az"), std::nullopt, 150);
  setRemaining(low.spool.id, 120);
  const SpoolWithStock overdrawn = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Eksi"));
  setRemaining(overdrawn.spool.id, -40);
  const SpoolWithStock full = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Dolu"));
  tab().controller().reload();
  QListView* list = tab().list();
  // A single image of the list's viewport is grabbed, and every sample is taken from it.
  const QImage picture = list->viewport()->grab().toImage();
  const qreal ratio = picture.devicePixelRatio();
  const auto pixel = [&](const QString& id, double fraction) {
    const int row = tab().controller().model()->rowOf(id);
    const QRectF bar = SpoolCardDelegate::fillBarRect(list->visualRect(list->model()->index(row, 0)));
    // The sample point lies the given fraction along the bar, at its vertical centre.
    const QPointF at(bar.left() + bar.width() * fraction, bar.center().y());
    // Logical coordinates are scaled by the image's device pixel ratio to find the drawn pixel.
    return picture.pixelColor((at * ratio).toPoint());
  };
  const QColor empty = AppTheme::disabledFill();
  const struct {
    const char* why;
    QString id;
    double fraction;
    QColor color;
  } cases[] = {
      {"low: amber up to 12 %", low.spool.id, 0.10, AppTheme::warning()},
      {"low: empty beyond 12 %", low.spool.id, 0.14, empty},
      {"full: green to the end", full.spool.id, 0.95, AppTheme::success()},
      {"overdrawn: empty from the start", overdrawn.spool.id, 0.03, empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Colours are compared by name, which leaves out alpha.
    EXPECT_EQ(pixel(c.id, c.fraction).name(), c.color.name());
  }
}

// The change notice of a write made here arrives after the list was read again: no second reload.
TEST_F(SpoolTabTest, ItsOwnWriteIsReadOnce) {
  const QString id = addSpool(QStringLiteral("m1"), 1000).spool.id;
  tab();
  // Events left from building the tab are handled before the spy starts counting.
  settle();
  QSignalSpy reloads(&tab().controller(), &SpoolTabController::reloaded);
  ASSERT_TRUE(tab().controller().adjustStock(id, 900, QStringLiteral("Terazi")));
  settle();
  EXPECT_EQ(reloads.count(), 1);
  StockService(database(), clock_).adjustStock(id, 800, QStringLiteral("Başka yerden"));
  settle();
  EXPECT_EQ(reloads.count(), 2);
}

}  // namespace
}  // namespace plivan::test
