/*
 * Drives a real `SettingsScreen` like a user would: mouse clicks, typed keys, and accessibility
 * press actions. The screen is built lazily on the fixture's database, clock and watcher. Its file
 * and folder choosers are swapped for lambdas that record where each one started and return
 * `nextFile_` or `nextFolder_`, or throw `folderFailure_`. Results are read from the bottom
 * message, the stored settings, raw table rows, printer names and the watcher status. Tests that
 * restore data compare `allRows()` before and after, to prove a failed action wrote nothing.
 */
#include "ui/screens/settings/settings_screen.h"

#include "core/app_services.h"
#include "core/sync/sync_update_notifier.h"
#include "core/update/update_key_store.h"
#include "core/update/update_service.h"
#include "settings_fixture.h"
#include "ui/banners/update_settings_card.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/screens/settings/backup_export_dialog.h"
#include "ui/screens/settings/backup_restore_dialog.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using Field = SettingsField;

class SettingsScreenTest : public test::SettingsFixture {
 protected:
  // The screen is destroyed and its pending deletions are flushed here, before the fixture's
  // destructor stops the watch and restores APPDATA.
  ~SettingsScreenTest() override {
    screen_.reset();
    settle();
  }

  // `width` and `height` only take effect on the first call; later calls return the existing
  // screen unchanged.
  SettingsScreen& screen(int width = 1100, int height = 800) {
    if (!screen_) {
      screen_ = std::make_unique<SettingsScreen>(*database_, clock_, syncNotifier_, watcher_, updates_);
      screen_->controller().setBackupFolder(dir_.filePath(u"Belgeler"_s));
      // Returning the `nullopt` in `nextFile_` acts like a cancelled chooser.
      screen_->setFileChooser([this](QWidget*, const QString& start) {
        chooserStarts_ << start;
        return nextFile_;
      });
      screen_->setFolderChooser([this](QWidget*, const QString&) -> std::optional<QString> {
        // A non-empty `folderFailure_` makes the chooser throw, which drives the screen's
        // folder-failure message.
        if (!folderFailure_.isEmpty()) throw std::runtime_error(folderFailure_.toStdString());
        return nextFolder_;
      });
      screen_->resize(width, height);
      screen_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    }
    return *screen_;
  }

  // Replaces the field's text by typing, one key at a time, as a person would.
  static void type(PlivanTextField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    // Select-all then Backspace empties the field first, so an empty `text` leaves the field
    // cleared.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar character : text) {
      // Each character is sent as a key event carrying only text, so the field's input filtering
      // sees it exactly as typed.
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
  }

  static void settle() {
    // Posted `DeferredDelete` events are sent explicitly, because `processEvents` alone does not
    // run pending `deleteLater` calls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  QString bottomMessage() {
    BottomMessage* message = BottomMessage::current(screen_.get());
    // With no message shown this returns an empty string.
    return message ? message->text() : QString();
  }
  BottomMessage::Kind bottomKind() {
    BottomMessage* message = BottomMessage::current(screen_.get());
    // With no message shown this returns `warning`.
    return message ? message->kind() : BottomMessage::Kind::warning;
  }

  // Presses a button as a screen reader does; the press lands as an animated click, so this waits
  // for the click.
  static void press(QAbstractButton* button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    // An `ASSERT` failure here returns from this helper only; the calling test keeps running.
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A synchronous click has already been counted; otherwise this waits up to two seconds for the
    // animated one.
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(2000));
    settle();
  }

  // Exports through the dialog as a person would and waits for the file.
  QString exportThroughDialog(const QString& password) {
    SettingsScreen& s = screen();
    QTest::mouseClick(s.exportButton(), Qt::LeftButton);
    BackupExportDialog* dialog = s.exportDialog();
    EXPECT_NE(dialog, nullptr);
    // Without a dialog there is nothing to type into, so an empty path is returned.
    if (!dialog) return {};
    type(dialog->passwordField(), password);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The export runs on a worker thread, so this polls `isExporting()` for up to ten seconds
    // before reading the path.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.controller().isExporting(); }, 10000));
    return s.controller().lastExportPath();
  }

  SyncUpdateNotifier syncNotifier_;
  UpdateService updates_{clock_, makeSecureUpdateKeyStore()};
  std::unique_ptr<SettingsScreen> screen_;
  // Empty by default, so both choosers behave as cancelled until a test sets them.
  std::optional<QString> nextFile_;
  std::optional<QString> nextFolder_;
  QString folderFailure_;
  QStringList chooserStarts_;
};

TEST_F(SettingsScreenTest, TheCardsStandInTheirOrder) {
  SettingsScreen& s = screen();
  EXPECT_FALSE(s.loadingIndicator()->isVisible());
  QStringList titles;
  for (const PlivanCard* card : s.cards()) titles << card->title();
  // Both the titles and their order must match exactly; a missing or extra card fails the
  // comparison.
  EXPECT_EQ(titles,
            (QStringList{u"Varsayılan Enerji ve İşçilik Değerleri"_s, u"Vergi ve Pazaryeri Tercihleri"_s,
                         u"İşletme ve Teklif İletişim Bilgileri"_s, u"Yerel Yedekleme ve Taşıma"_s,
                         u"Dilimleyici Klasörü İzleme (Windows)"_s, u"Uygulama Güncellemeleri"_s,
                         u"Gizlilik ve Vergi Bilgilendirmesi"_s}));
  // Each card's top edge, mapped into screen coordinates, must be strictly below the previous one,
  // which proves vertical stacking and not just list order.
  int previousY = -1;
  for (const PlivanCard* card : s.cards()) {
    const int y = card->mapTo(&s, QPoint()).y();
    EXPECT_GT(y, previousY) << card->title().toStdString();
    previousY = y;
  }
  EXPECT_EQ(s.field(Field::electricityPrice)->help(),
            u"Örnek Başlangıç Değeri (Düzenlenebilir)\nEPDK ticarethane/mesken ortalaması."_s);
  EXPECT_EQ(s.field(Field::monthlyHours)->suffix(), u"saat"_s);
  EXPECT_EQ(s.folderLabel()->text(), u"Henüz klasör seçilmedi"_s);
  EXPECT_TRUE(s.folderLabel()->font().italic());
  EXPECT_FALSE(s.watchStatusLabel()->isVisible());
}

TEST_F(SettingsScreenTest, TheSaveActionAndTheBusinessRowFollowTheWindowWidth) {
  const struct {
    int width;
    bool labelled;
  } cases[] = {{599, false}, {600, true}, {1100, true}};
  for (const auto& item : cases) {
    SCOPED_TRACE(item.width);
    // Each iteration reuses the same screen and only resizes it, so the layout has to follow later
    // width changes too.
    SettingsScreen& s = screen();
    s.resize(item.width, 800);
    settle();
    EXPECT_EQ(s.hasLabelledSave(), item.labelled);
    EXPECT_EQ(s.saveButton()->isVisible(), item.labelled);
    EXPECT_EQ(s.saveIconButton()->isVisible(), !item.labelled);
    const int nameY = s.field(Field::businessName)->mapTo(&s, QPoint()).y();
    const int phoneY = s.field(Field::businessPhone)->mapTo(&s, QPoint()).y();
    EXPECT_EQ(nameY == phoneY, item.labelled) << "name and phone share a row only on a wide window";
  }
  EXPECT_EQ(screen().saveIconButton()->toolTip(), u"Değişiklikleri Kaydet"_s);
}

TEST_F(SettingsScreenTest, TypedValuesAndChoicesAreSaved) {
  SettingsScreen& s = screen();
  // A comma is the decimal mark here, so "4,15" must be stored as 4.15.
  type(s.field(Field::electricityPrice), u"4,15"_s);
  type(s.field(Field::monthlyExpenses), u"9000"_s);
  type(s.field(Field::businessName), u"Kaya Prototip"_s);
  QTest::mouseClick(s.vatIncludedChoice(), Qt::LeftButton);
  // Clicking the switch's track flips the value; the test expects `true` after one click.
  QTest::mouseClick(s.commissionVatSwitch()->track(), Qt::LeftButton);
  QTest::mouseClick(s.saveButton(), Qt::LeftButton);
  EXPECT_EQ(bottomMessage(), u"Ayarlar başarıyla kaydedildi."_s);
  EXPECT_EQ(bottomKind(), BottomMessage::Kind::success);
  const AppSettingsEntity stored = storedSettings();
  EXPECT_DOUBLE_EQ(stored.electricityKwhPrice, 4.15);
  EXPECT_EQ(stored.monthlyFixedExpenses, std::optional(9000.0));
  EXPECT_EQ(stored.businessName, std::optional(u"Kaya Prototip"_s));
  EXPECT_EQ(stored.commissionBase, u"vatIncluded"_s);
  EXPECT_TRUE(stored.commissionVatIsCost);

  // Enter in a field saves too; emptying the business name clears it.
  type(s.field(Field::businessName), QString());
  // Return in the line edit saves, without pressing the save button.
  QTest::keyClick(s.field(Field::businessName)->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(storedSettings().businessName.has_value());
}

TEST_F(SettingsScreenTest, ANumberFieldWithAMistypedNumberSavesNothing) {
  for (const Field field : {Field::electricityPrice, Field::laborRate, Field::supervisionRate,
                            Field::monthlyExpenses, Field::monthlyHours}) {
    SCOPED_TRACE(SettingsController::fieldLabel(field).toStdString());
    SettingsScreen& s = screen();
    // Reloading drops the invalid text left by the previous iteration, so each field is checked on
    // its own.
    s.controller().load();
    settle();
    // The minus sign and letters are filtered out, leaving "1,2,3", which is still rejected
    // because it has two commas.
    type(s.field(field), u"a-1,2,3"_s);
    EXPECT_EQ(s.field(field)->text(), u"1,2,3"_s) << "letters and the minus sign cannot be typed";
    const std::vector<Row> before = allRows();
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    EXPECT_EQ(bottomKind(), BottomMessage::Kind::error);
    EXPECT_EQ(bottomMessage(),
              SettingsController::fieldLabel(field) + u" için geçerli bir sayı giriniz (örnek: 12,5)."_s);
    // The full row comparison shows the rejected save touched no table.
    EXPECT_TRUE(allRows() == before);
  }
}

TEST_F(SettingsScreenTest, ExportDialogWritesAProtectedBackupAndForgetsThePassword) {
  SettingsScreen& s = screen();
  QTest::mouseClick(s.exportButton(), Qt::LeftButton);
  BackupExportDialog* dialog = s.exportDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), u"JSON Yedek Al"_s);
  EXPECT_EQ(dialog->passwordField()->label(), u"Şifreleme Parolası (İsteğe Bağlı)"_s);
  EXPECT_EQ(dialog->passwordField()->lineEdit()->placeholderText(),
            u"Boş bırakırsanız şifresiz düz JSON oluşturulur"_s);
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dialog->passwordField()->lineEdit());
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->state().passwordEdit) << "a screen reader announces a password field";
  EXPECT_EQ(field->text(QAccessible::Name), u"Şifreleme Parolası (İsteğe Bağlı)"_s);
  QLineEdit* edit = dialog->passwordField()->lineEdit();
  // The password has spaces on both sides, and the export is still expected to succeed.
  type(dialog->passwordField(), u" atölye-2025 "_s);
  // `QPointer` becomes null if the dialog deletes the edit, so the later check works whether the
  // edit was destroyed or only cleared.
  const QPointer<QLineEdit> watched(edit);
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  // The file is written on a worker: meanwhile the card shows what is going on.
  ASSERT_TRUE(s.controller().isExporting());
  EXPECT_TRUE(s.exportButton()->isBusy());
  EXPECT_TRUE(s.backupProgress()->isVisible());
  EXPECT_EQ(s.backupProgressLabel()->text(), u"Yedek dosyası hazırlanıyor…"_s);
  EXPECT_TRUE(s.restoreButton()->isUnavailable());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s.controller().isExporting(); }, 10000));
  settle();
  EXPECT_TRUE(watched.isNull() || watched->text().isEmpty()) << "no password stays in a widget";
  EXPECT_EQ(s.exportDialog(), nullptr);

  const QString path = s.controller().lastExportPath();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(bottomMessage(), u"Yedek dosyası kaydedildi:\n"_s + path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const nlohmann::json written = nlohmann::json::parse(file.readAll().toStdString());
  // Only the `encrypted` flag is checked; the content itself is not decrypted here.
  EXPECT_EQ(written["encrypted"], true);
  EXPECT_FALSE(s.backupProgress()->isVisible());
}

TEST_F(SettingsScreenTest, CancellingTheExportWritesNothing) {
  SettingsScreen& s = screen();
  QTest::mouseClick(s.exportButton(), Qt::LeftButton);
  ASSERT_NE(s.exportDialog(), nullptr);
  QTest::mouseClick(s.exportDialog()->cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(s.exportDialog(), nullptr);
  // Cancelling must not even create the backup folder.
  EXPECT_FALSE(QDir(dir_.filePath(u"Belgeler"_s)).exists());
  EXPECT_TRUE(s.controller().lastExportPath().isEmpty());
}

TEST_F(SettingsScreenTest, RestoreDialogStartsEmptyAndTakesAChosenFile) {
  SettingsScreen& s = screen();
  QTest::mouseClick(s.restoreButton(), Qt::LeftButton);
  BackupRestoreDialog* dialog = s.restoreDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), u"JSON Yedeği Geri Yükle"_s);
  EXPECT_TRUE(dialog->pathField()->text().isEmpty()) << "nothing was exported since the start";
  EXPECT_EQ(dialog->pathField()->lineEdit()->placeholderText(), u"C:\\...\\Plivan_Yedek_xxx.json"_s);
  EXPECT_TRUE(
      QAccessible::queryAccessibleInterface(dialog->passwordField()->lineEdit())->state().passwordEdit);

  // Cancelling the chooser keeps the field; a chosen file fills it.
  nextFile_ = std::nullopt;
  // The chooser is opened once by mouse and once by an accessibility press, so two start folders
  // are recorded in total.
  QTest::mouseClick(dialog->browseButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->pathField()->text().isEmpty());
  nextFile_ = dir_.filePath(u"yedekler/Plivan_Yedek_1.json"_s);
  press(dialog->browseButton());
  EXPECT_EQ(dialog->pathField()->text(), *nextFile_);
  EXPECT_EQ(chooserStarts_.size(), 2);

  // "İçe Aktar" without a path does nothing; the dialog stays.
  type(dialog->pathField(), u"   "_s);
  QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(s.restoreDialog(), dialog);
  EXPECT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(s.restoreDialog(), nullptr);
}

TEST_F(SettingsScreenTest, RestoreThroughTheDialogRefusesAWrongPasswordThenRestores) {
  // The first printer and phone number are in the backup; the second printer and the "0000" phone
  // are added after the export.
  addPrinter(u"1700000000000001"_s, u"Ender 3 V2"_s);
  SettingsScreen& s = screen();
  type(s.field(Field::businessPhone), u"0532 000 00 00"_s);
  QTest::mouseClick(s.saveButton(), Qt::LeftButton);
  const QString path = exportThroughDialog(u"doğru"_s);
  ASSERT_FALSE(path.isEmpty());
  addPrinter(u"1700000000000002"_s, u"Sonradan"_s);
  type(s.field(Field::businessPhone), u"0000"_s);
  QTest::mouseClick(s.saveButton(), Qt::LeftButton);

  // Each attempt opens a new dialog, expects it to be pre-filled with the last export path, and
  // submits with Return in the password field.
  const auto restore = [&](const QString& password) {
    QTest::mouseClick(s.restoreButton(), Qt::LeftButton);
    BackupRestoreDialog* dialog = s.restoreDialog();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return;
    EXPECT_EQ(dialog->pathField()->text(), path) << "the last export of this run";
    type(dialog->passwordField(), password);
    QTest::keyClick(dialog->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.controller().isRestoring(); }, 10000));
    settle();
  };
  int notified = 0;
  syncNotifier_.addListener(&s, [&] { ++notified; });
  const std::vector<Row> before = allRows();
  // A wrong password must leave every row unchanged, send no reload notification, and leave the
  // unsaved form text alone.
  restore(u"yanlış"_s);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(bottomKind(), BottomMessage::Kind::error);
  EXPECT_EQ(bottomMessage(), u"İçe aktarma hatası: Hatalı parola veya bozuk dosya."_s);
  EXPECT_TRUE(allRows() == before);
  EXPECT_EQ(s.field(Field::businessPhone)->text(), u"0000"_s);

  restore(u"doğru"_s);
  EXPECT_EQ(bottomKind(), BottomMessage::Kind::success);
  // "Yazıcılar: 1" counts only the printer in the backup file; the rest of the message is not
  // checked.
  EXPECT_TRUE(bottomMessage().startsWith(u"Yedek başarıyla aktarıldı!\nYazıcılar: 1, "_s))
      << bottomMessage().toStdString();
  EXPECT_EQ(s.field(Field::businessPhone)->text(), u"0532 000 00 00"_s) << "every field is read again";
  // The printer added after the export survives, so restoring merges rather than replacing the
  // table.
  EXPECT_EQ(printerNames(), (QStringList{u"Ender 3 V2"_s, u"Sonradan"_s})) << "a restore deletes nothing";
  EXPECT_EQ(notified, 1) << "the data screens are told to reload";
}

TEST_F(SettingsScreenTest, TheFolderWatchIsSwitchedWithAChosenFolder) {
  SettingsScreen& s = screen();
  // On without a folder: a notice, and the switch stays off.
  QTest::mouseClick(s.watchSwitch()->track(), Qt::LeftButton);
  EXPECT_FALSE(s.watchSwitch()->value());
  EXPECT_EQ(bottomKind(), BottomMessage::Kind::warning);
  EXPECT_EQ(bottomMessage(), u"Lütfen önce izlenecek bir dilimleyici çıktı klasörü seçin."_s);

  nextFolder_ = std::nullopt;  // cancelled
  QTest::mouseClick(s.chooseFolderButton(), Qt::LeftButton);
  EXPECT_EQ(s.folderLabel()->text(), u"Henüz klasör seçilmedi"_s);

  const QString folder = dir_.filePath(u"cikti"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  nextFolder_ = folder;
  press(s.chooseFolderButton());
  EXPECT_EQ(s.folderLabel()->text(), folder);
  EXPECT_FALSE(s.folderLabel()->font().italic());
  // Choosing a folder alone does not start the watch; the status stays idle.
  EXPECT_EQ(watcher_.status(), SlicerWatcherStatus::idle);

  press(s.watchSwitch()->track());
  EXPECT_TRUE(s.watchSwitch()->value());
  EXPECT_EQ(watcher_.status(), SlicerWatcherStatus::watching);
  EXPECT_TRUE(s.watchStatusLabel()->isVisible());
  EXPECT_EQ(s.watchStatusLabel()->text(), u"Durum: ✓ İzleniyor"_s);
  EXPECT_TRUE(s.watchStatusLabel()->styleSheet().contains(u"#15803d"_s, Qt::CaseInsensitive));

  // The folder disappears under the watch: the next poll turns the status red.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // Advancing the test clock by one poll interval runs the watcher's poll, which finds the folder
  // gone.
  clock_.advance(std::chrono::milliseconds(SlicerWatcherService::kPollIntervalMs));
  EXPECT_EQ(s.watchStatusLabel()->text(), u"Durum: Klasör bulunamadı"_s);
  EXPECT_TRUE(s.watchStatusLabel()->styleSheet().contains(u"#dc2626"_s, Qt::CaseInsensitive));

  QTest::mouseClick(s.watchSwitch()->track(), Qt::LeftButton);
  EXPECT_FALSE(s.watchSwitch()->value());
  EXPECT_FALSE(s.watchStatusLabel()->isVisible());
  EXPECT_EQ(watcher_.status(), SlicerWatcherStatus::idle);

  // From here the folder chooser throws, and its message is shown after the fixed "Klasör seçimi
  // başarısız: " prefix.
  folderFailure_ = u"Klasör penceresi açılamadı"_s;
  QTest::mouseClick(s.chooseFolderButton(), Qt::LeftButton);
  EXPECT_EQ(bottomMessage(), u"Klasör seçimi başarısız: Klasör penceresi açılamadı"_s);
}

TEST_F(SettingsScreenTest, EveryControlIsNamedAndTheSaveActionWorksThroughAccessibility) {
  SettingsScreen& s = screen();
  settle();
  QStringList unnamed;
  for (QWidget* widget : s.findChildren<QWidget*>()) {
    // Only widgets that are visible within the screen and reachable with Tab must carry an
    // accessible name.
    if (!widget->isVisibleTo(&s) || !(widget->focusPolicy() & Qt::TabFocus)) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
      // Each offender is listed as class name and object name, so a failure shows which control is
      // missing a name.
      unnamed << QString::fromLatin1(widget->metaObject()->className()) + u':' + widget->objectName();
    }
  }
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u", "_s).toStdString();

  type(s.field(Field::laborRate), u"175"_s);
  press(s.saveButton());
  EXPECT_DOUBLE_EQ(storedSettings().defaultLaborHourlyRate, 175);
  // 480 px is under the 600 px breakpoint, so only the icon save button is visible and is pressed
  // next.
  s.resize(480, 800);
  settle();
  type(s.field(Field::laborRate), u"180"_s);
  press(s.saveIconButton());
  EXPECT_DOUBLE_EQ(storedSettings().defaultLaborHourlyRate, 180);
}

TEST_F(SettingsScreenTest, TheFormFollowsSettingsWrittenElsewhere) {
  SettingsScreen& s = screen();
  AppSettingsEntity changed = storedSettings();
  changed.electricityKwhPrice = 5.55;
  // The value is written through a separate repository, not through the screen; the field should
  // pick it up within three seconds.
  storeSettings(changed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.field(Field::electricityPrice)->text() == u"5,55"_s; }, 3000));

  // A sync that pulled rows tells the screen through the notifier as well.
  type(s.field(Field::electricityPrice), u"7"_s);
  // A sync notification reloads the form and discards the unsaved "7".
  syncNotifier_.notify();
  EXPECT_EQ(s.field(Field::electricityPrice)->text(), u"5,55"_s);
}

// The window opens this screen at its destination over the program's own objects, and keeps it.
TEST_F(SettingsScreenTest, TheWindowShowsTheSettingsAtTheirDestination) {
  const QByteArray savedPath = qgetenv("PLIVAN_DB_PATH");
  // Points the program's own services at a database in the temporary directory while the window
  // exists.
  qputenv("PLIVAN_DB_PATH", dir_.filePath(u"program.db"_s).toUtf8());
  {
    // The block ensures the window and services are destroyed before `PLIVAN_DB_PATH` is restored.
    AppServices services(clock_);
    PlivanApp window(services, [] {});
    window.show();
    MainLayout* layout = window.mainLayout();
    // The cast confirms that index 5 of the layout holds the settings screen.
    layout->setCurrentIndex(5);
    const QPointer<SettingsScreen> settings = qobject_cast<SettingsScreen*>(layout->currentScreen());
    ASSERT_FALSE(settings.isNull());
    // The fresh program database shows a labor rate of "100,00".
    EXPECT_EQ(settings->field(Field::laborRate)->text(), u"100,00"_s);
    layout->setCurrentIndex(0);
    layout->setCurrentIndex(5);
    // Switching away and back must return the same screen object, not a new one.
    EXPECT_EQ(layout->currentScreen(), settings.data());
  }
  qputenv("PLIVAN_DB_PATH", savedPath);
}

}  // namespace
}  // namespace plivan
