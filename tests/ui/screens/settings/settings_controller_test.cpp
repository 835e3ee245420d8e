/*
 * Tests the settings screen's controller over a real database and config file provided by the
 * fixture. Values are typed as text, saved and read back in the Turkish number style. Optional
 * fields are cleared by leaving them empty, and any unparsable number rejects the whole save. The
 * tests also cover turning the slicer folder watch on and off and where that choice is stored.
 * Backups are exported, in plain form or with a password, then restored after the data has
 * changed. Failed restores and failed exports must leave the database and the form unchanged and
 * report an error message.
 */
#include "ui/screens/settings/settings_controller.h"

#include "settings_fixture.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <optional>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using Field = SettingsField;
using Kind = SettingsMessageKind;
using test::runTask;

// Each test gets the fixture's controller through controller(); resetting controller_ makes the
// next call build a new one that loads again from the database.
class SettingsControllerTest : public test::SettingsFixture {
 protected:
  // A workshop whose every optional value is set.
  AppSettingsEntity filledSettings() {
    // Every optional field holds a value, so tests of clearing and of write-back can see whether
    // each one is kept.
    AppSettingsEntity s;
    s.electricityKwhPrice = 3.75;
    s.defaultLaborHourlyRate = 150;
    s.defaultMachineSupervisionRate = 12.5;
    s.isVatEnabled = true;
    s.vatRate = 0.18;
    s.isMarketplaceEnabled = true;
    s.commissionRate = 0.15;
    s.fixedFee = 2.5;
    s.commissionBase = u"vatIncluded"_s;
    s.commissionVatIsCost = true;
    s.monthlyFixedExpenses = 12500;
    s.monthlyPrintHours = 320;
    s.businessName = u"Demir 3D Atölye"_s;
    s.businessPhone = u"0555 123 45 67"_s;
    s.businessEmail = u"info@demir3d.com"_s;
    // updatedAt comes from the test clock, so the stored row is identical from one run to the
    // next.
    s.updatedAt = clock_.now();
    return s;
  }
};

// Money fields show two decimals after a comma. The monthly expense and hour figures are shown as
// whole numbers.
TEST_F(SettingsControllerTest, LoadingShowsTheStoredRowInTurkishNotation) {
  storeSettings(filledSettings());
  SettingsController& c = controller();
  // isLoading() is already false once controller() returns, with no wait needed.
  EXPECT_FALSE(c.isLoading());
  const struct {
    Field field;
    QString text;
  } expected[] = {
      {Field::electricityPrice, u"3,75"_s},
      {Field::laborRate, u"150,00"_s},
      {Field::supervisionRate, u"12,50"_s},
      {Field::monthlyExpenses, u"12500"_s},
      {Field::monthlyHours, u"320"_s},
      {Field::businessName, u"Demir 3D Atölye"_s},
      {Field::businessPhone, u"0555 123 45 67"_s},
      {Field::businessEmail, u"info@demir3d.com"_s},
  };
  for (const auto& item : expected) {
    // SCOPED_TRACE names the field in any failure inside the loop.
    SCOPED_TRACE(SettingsController::fieldLabel(item.field).toStdString());
    EXPECT_EQ(c.text(item.field), item.text);
  }
  EXPECT_TRUE(c.commissionVatIsCost());
  EXPECT_EQ(c.commissionBase(), u"vatIncluded"_s);
}

// The three rate fields have defaults, 3.50, 100.00 and 0.00; the five optional fields start
// blank.
TEST_F(SettingsControllerTest, AFreshDatabaseShowsTheDefaultsAndEmptyOptionalFields) {
  SettingsController& c = controller();
  EXPECT_EQ(c.text(Field::electricityPrice), u"3,50"_s);
  EXPECT_EQ(c.text(Field::laborRate), u"100,00"_s);
  EXPECT_EQ(c.text(Field::supervisionRate), u"0,00"_s);
  for (const Field field : {Field::monthlyExpenses, Field::monthlyHours, Field::businessName,
                            Field::businessPhone, Field::businessEmail}) {
    EXPECT_TRUE(c.text(field).isEmpty()) << SettingsController::fieldLabel(field).toStdString();
  }
  EXPECT_EQ(c.commissionBase(), u"vatExcluded"_s);
}

TEST_F(SettingsControllerTest, SavedTextsAreStoredAndReadBack) {
  // Both "4,2" and "4.25" are accepted. A blank or all-space rate field falls back to its default,
  // such as 3.5 or 100. Hours typed as 240,4 are stored as 240.4 but shown again as "240".
  const struct {
    Field field;
    QString typed;
    double stored;
    QString reloaded;
  } cases[] = {
      {Field::electricityPrice, u"4,2"_s, 4.2, u"4,20"_s},
      {Field::electricityPrice, u"4.25"_s, 4.25, u"4,25"_s},
      {Field::electricityPrice, u""_s, 3.5, u"3,50"_s},
      {Field::electricityPrice, u"   "_s, 3.5, u"3,50"_s},
      {Field::electricityPrice, u"0"_s, 0, u"0,00"_s},
      {Field::laborRate, u""_s, 100, u"100,00"_s},
      {Field::laborRate, u"250"_s, 250, u"250,00"_s},
      {Field::supervisionRate, u""_s, 0, u"0,00"_s},
      {Field::supervisionRate, u"17,5"_s, 17.5, u"17,50"_s},
      {Field::monthlyExpenses, u"18000"_s, 18000, u"18000"_s},
      {Field::monthlyHours, u"240,4"_s, 240.4, u"240"_s},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(
        (SettingsController::fieldLabel(item.field) + u" = '"_s + item.typed + u"'"_s).toStdString());
    // A new controller for each case, so text typed in the previous case cannot carry into this
    // save.
    controller_.reset();
    SettingsController& c = controller();
    c.setText(item.field, item.typed);
    ASSERT_TRUE(c.save());
    EXPECT_EQ(lastMessage(), std::pair(Kind::success, u"Ayarlar başarıyla kaydedildi."_s));
    const AppSettingsEntity s = storedSettings();
    // The chain selects the stored column for the field under test. The -1 value turns a missing
    // optional value into a failing number.
    const double stored = item.field == Field::electricityPrice  ? s.electricityKwhPrice
                          : item.field == Field::laborRate       ? s.defaultLaborHourlyRate
                          : item.field == Field::supervisionRate ? s.defaultMachineSupervisionRate
                          : item.field == Field::monthlyExpenses ? s.monthlyFixedExpenses.value_or(-1)
                                                                 : s.monthlyPrintHours.value_or(-1);
    EXPECT_DOUBLE_EQ(stored, item.stored);
    c.load();
    // load() re-reads the row, so the shown text comes from the database rather than from the
    // edit.
    EXPECT_EQ(c.text(item.field), item.reloaded);
  }
}

// Leading and trailing spaces, tabs and newlines are trimmed before storage, while inner spaces
// are kept.
TEST_F(SettingsControllerTest, BusinessTextsAreTrimmedAndTheChoicesStored) {
  SettingsController& c = controller();
  c.setText(Field::businessName, u"  Demir 3D Atölye "_s);
  c.setText(Field::businessPhone, u"0555 123 45 67"_s);
  c.setText(Field::businessEmail, u"\tinfo@demir3d.com\n"_s);
  c.setCommissionBase(u"vatIncluded"_s);
  c.setCommissionVatIsCost(true);
  ASSERT_TRUE(c.save());
  const AppSettingsEntity s = storedSettings();
  EXPECT_EQ(s.businessName, std::optional(u"Demir 3D Atölye"_s));
  EXPECT_EQ(s.businessPhone, std::optional(u"0555 123 45 67"_s));
  EXPECT_EQ(s.businessEmail, std::optional(u"info@demir3d.com"_s));
  EXPECT_EQ(s.commissionBase, u"vatIncluded"_s);
  EXPECT_TRUE(s.commissionVatIsCost);
}

// The values without a control on this screen go back as loaded, the rates through their
// whole-number percentage.
TEST_F(SettingsControllerTest, ValuesWithoutControlsAreWrittenBackAsLoaded) {
  // With a VAT rate of 0.185, the percentage 18.5 rounds to a whole 19, and the rate is written
  // back as 0.19.
  AppSettingsEntity filled = filledSettings();
  filled.vatRate = 0.185;
  storeSettings(filled);
  ASSERT_TRUE(controller().save());
  const AppSettingsEntity s = storedSettings();
  EXPECT_TRUE(s.isVatEnabled);
  EXPECT_DOUBLE_EQ(s.vatRate, 0.19);
  EXPECT_TRUE(s.isMarketplaceEnabled);
  EXPECT_DOUBLE_EQ(s.commissionRate, 0.15);
  EXPECT_DOUBLE_EQ(s.fixedFee, 2.5);
  // These two values were never set by filledSettings(), so the save writes the stored defaults
  // back as they were.
  EXPECT_DOUBLE_EQ(s.commissionVatRate, 0.2);
  EXPECT_EQ(s.profileName, u"Genel Atölye Ayarları"_s);
}

// Input is rejected when it has more than one separator, nothing but separators, a minus sign, or
// an exponent.
TEST_F(SettingsControllerTest, ANumberFieldThatIsNotANumberRefusesTheWholeSave) {
  storeSettings(filledSettings());
  const struct {
    Field field;
    QString typed;
  } cases[] = {
      {Field::electricityPrice, u"3,5,1"_s},   {Field::electricityPrice, u","_s},
      {Field::laborRate, u"1.2.3"_s},          {Field::supervisionRate, u".."_s},
      {Field::monthlyExpenses, u"12,000,5"_s}, {Field::monthlyHours, u"-5"_s},
      {Field::monthlyHours, u"1e3"_s},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(
        (SettingsController::fieldLabel(item.field) + u" = '"_s + item.typed + u"'"_s).toStdString());
    // A new controller per case, so each save starts from the stored settings.
    controller_.reset();
    SettingsController& c = controller();
    // Another field is changed too: nothing of the form may reach the file.
    c.setText(Field::businessName, u"Başka Atölye"_s);
    c.setText(item.field, item.typed);
    // A snapshot of every row, compared after the failed save to prove that nothing was written.
    const std::vector<Row> before = allRows();
    EXPECT_FALSE(c.save());
    EXPECT_EQ(lastMessage(), std::pair(Kind::error, SettingsController::fieldLabel(item.field) +
                                                        u" için geçerli bir sayı giriniz (örnek: 12,5)."_s));
    EXPECT_TRUE(allRows() == before);
    EXPECT_EQ(c.text(item.field), item.typed) << "the typed text stays for correcting";
  }
}

// Blank or all-space text clears optional numbers and optional business texts alike.
TEST_F(SettingsControllerTest, EmptyingAnOptionalFieldClearsTheStoredValue) {
  const struct {
    Field field;
    QString emptied;
  } cases[] = {
      {Field::monthlyExpenses, u""_s}, {Field::monthlyHours, u""_s},    {Field::monthlyHours, u"  "_s},
      {Field::businessName, u""_s},    {Field::businessPhone, u"  "_s}, {Field::businessEmail, u""_s},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(SettingsController::fieldLabel(item.field).toStdString());
    // The settings are stored again each time, because the previous case cleared one field.
    storeSettings(filledSettings());
    controller_.reset();
    SettingsController& c = controller();
    // Guards the test itself: the field must have held a value before it is emptied.
    ASSERT_FALSE(c.text(item.field).isEmpty());
    c.setText(item.field, item.emptied);
    ASSERT_TRUE(c.save());
    const Row row = database_->query(u"app_settings"_s).front();
    const QString column = item.field == Field::monthlyExpenses ? u"monthly_fixed_expenses"_s
                           : item.field == Field::monthlyHours  ? u"monthly_print_hours"_s
                           : item.field == Field::businessName  ? u"business_name"_s
                           : item.field == Field::businessPhone ? u"business_phone"_s
                                                                : u"business_email"_s;
    // The column must be SQL NULL, not zero or an empty string.
    EXPECT_TRUE(row.value(column).isNull()) << column.toStdString();
    c.load();
    EXPECT_TRUE(c.text(item.field).isEmpty());
    // The other optional values stay.
    const AppSettingsEntity s = storedSettings();
    // Five optional values, one cleared, so exactly four remain set.
    const int kept = int(s.monthlyFixedExpenses.has_value()) + int(s.monthlyPrintHours.has_value()) +
                     int(s.businessName.has_value()) + int(s.businessPhone.has_value()) +
                     int(s.businessEmail.has_value());
    EXPECT_EQ(kept, 4);
  }
}

// With no folder chosen, turning the watch on is refused.
TEST_F(SettingsControllerTest, TheWatchCannotBeTurnedOnWithoutAFolder) {
  SettingsController& c = controller();
  int changes = 0;
  QObject::connect(&c, &SettingsController::watchChanged, [&] { ++changes; });
  EXPECT_FALSE(c.setWatchEnabled(true));
  EXPECT_FALSE(c.isWatchEnabled());
  // watchChanged fires even though the state did not change, so a switch already turned on can
  // flip back.
  EXPECT_EQ(changes, 1) << "the switch is told to go back";
  EXPECT_EQ(lastMessage(),
            std::pair(Kind::warning, u"Lütfen önce izlenecek bir dilimleyici çıktı klasörü seçin."_s));
  EXPECT_EQ(watcher_.status(), SlicerWatcherStatus::idle);
  // The refused attempt writes nothing to the watcher config.
  EXPECT_TRUE(configFile().isEmpty()) << "nothing stored";
}

TEST_F(SettingsControllerTest, AChosenFolderIsStoredAndWatchedOnlyWhileTheSwitchIsOn) {
  // The folder is created first, so only the switch decides whether it is watched.
  const QString folder = dir_.filePath(u"dilimleyici"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  SettingsController& c = controller();

  c.chooseFolder(folder);
  EXPECT_EQ(c.watchedFolder(), folder);
  EXPECT_EQ(watcher_.status(), SlicerWatcherStatus::idle) << "choosing while off does not start";
  // The config is JSON with is_enabled and watched_directory_path, and it is rewritten on each
  // choice.
  nlohmann::json config = nlohmann::json::parse(configFile().toStdString());
  EXPECT_EQ(config["is_enabled"], false);
  EXPECT_EQ(config["watched_directory_path"], folder.toStdString());

  ASSERT_TRUE(c.setWatchEnabled(true));
  EXPECT_EQ(c.watchStatus(), SlicerWatcherStatus::watching);
  EXPECT_EQ(watcher_.watchedDirectory(), folder);
  config = nlohmann::json::parse(configFile().toStdString());
  EXPECT_EQ(config["is_enabled"], true);

  const QString other = dir_.filePath(u"ikinci"_s);
  ASSERT_TRUE(QDir().mkpath(other));
  c.chooseFolder(other);
  // Choosing a folder while the watch is on moves the watcher to it without another toggle.
  EXPECT_EQ(watcher_.watchedDirectory(), other) << "a new folder is watched at once while on";
  EXPECT_EQ(c.watchStatus(), SlicerWatcherStatus::watching);

  ASSERT_TRUE(c.setWatchEnabled(false));
  EXPECT_EQ(c.watchStatus(), SlicerWatcherStatus::idle);
  config = nlohmann::json::parse(configFile().toStdString());
  EXPECT_EQ(config["is_enabled"], false);
  EXPECT_EQ(config["watched_directory_path"], other.toStdString());

  // A new screen reads the stored choice.
  controller_.reset();
  EXPECT_EQ(controller().watchedFolder(), other);
  EXPECT_FALSE(controller().isWatchEnabled());
}

// The folder is removed after it was chosen, so the check happens only when the watch is turned
// on.
TEST_F(SettingsControllerTest, AFolderThatDisappearedCannotBeWatched) {
  const QString folder = dir_.filePath(u"silinecek"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  SettingsController& c = controller();
  c.chooseFolder(folder);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // The return value is not checked here; the status and the error message carry the result.
  c.setWatchEnabled(true);
  EXPECT_EQ(c.watchStatus(), SlicerWatcherStatus::directoryNotFound);
  EXPECT_EQ(lastMessage(), std::pair(Kind::error, u"Belirtilen dilimleyici klasörü bulunamadı: "_s + folder));
  EXPECT_EQ(SettingsController::statusLabel(c.watchStatus()), u"Klasör bulunamadı"_s);
}

// The reason text is appended after a fixed prefix.
TEST_F(SettingsControllerTest, AFailedFolderChoiceSaysWhy) {
  controller().folderChoiceFailed(u"Portal yanıt vermedi"_s);
  EXPECT_EQ(lastMessage(), std::pair(Kind::error, u"Klasör seçimi başarısız: Portal yanıt vermedi"_s));
}

// A password made only of spaces counts as none and gives a plain file. Other passwords are
// trimmed, so the padded one matches "gizli parola" on restore.
TEST_F(SettingsControllerTest, ExportThenRestoreBringsBackTheWorkshop) {
  const struct {
    const char* name;
    QString exportPassword;
    QString restorePassword;
    bool encrypted;
  } cases[] = {
      {"plain", u""_s, u""_s, false},
      {"blank password is plain", u"   "_s, u""_s, false},
      {"protected, spaces trimmed", u"  gizli parola  "_s, u"gizli parola"_s, true},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    storeSettings(filledSettings());
    // Ids repeat on every pass, which is why the loop deletes all printers at the end.
    addPrinter(u"1700000000000001"_s, u"Ender 3 V2"_s);
    addPrinter(u"1700000000000002"_s, u"Bambu Lab P1S"_s);
    controller_.reset();
    SettingsController& c = controller();
    EXPECT_TRUE(c.lastExportPath().isEmpty());

    // runTask drives the coroutine to completion and returns its result.
    const std::optional<QString> path = runTask(c.exportBackup(item.exportPassword));
    ASSERT_TRUE(path.has_value()) << lastMessage().second.toStdString();
    // The file name's number is the clock's epoch milliseconds, so it is predictable.
    EXPECT_EQ(*path, dir_.filePath(u"Belgeler/Plivan_Yedek_"_s + QString::number(clock_.epochMilliseconds()) +
                                   u".json"_s));
    EXPECT_EQ(c.lastExportPath(), *path);
    EXPECT_EQ(lastMessage(), std::pair(Kind::success, u"Yedek dosyası kaydedildi:\n"_s + *path));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json written = nlohmann::json::parse(file.readAll().toStdString());
    EXPECT_EQ(written["encrypted"], item.encrypted);
    EXPECT_EQ(written.contains("cipherText"), item.encrypted);

    // The workshop changes after the backup.
    database_->remove(u"printers"_s, u"id = ?"_s, {u"1700000000000002"_s});
    c.setText(Field::electricityPrice, u"9"_s);
    c.setText(Field::businessName, u""_s);
    // Changes after the backup (one printer removed, a new rate, a cleared name) must all be
    // undone by the restore.
    ASSERT_TRUE(c.save());

    // A restore succeeds only with the trimmed password that the export used.
    ASSERT_TRUE(runTask(c.restoreBackup(*path, item.restorePassword))) << lastMessage().second.toStdString();
    EXPECT_EQ(printerNames(), (QStringList{u"Bambu Lab P1S"_s, u"Ender 3 V2"_s}));
    const auto [kind, text] = lastMessage();
    EXPECT_EQ(kind, Kind::success);
    EXPECT_TRUE(text.startsWith(u"Yedek başarıyla aktarıldı!\nYazıcılar: 2, Malzemeler: "_s))
        << text.toStdString();
    EXPECT_EQ(c.text(Field::electricityPrice), u"3,75"_s) << "the screen loads again";
    EXPECT_EQ(c.text(Field::businessName), u"Demir 3D Atölye"_s);
    EXPECT_FALSE(c.isRestoring());
    // Clears the printers so the next case can add the same ids again.
    database_->execute(u"DELETE FROM printers"_s);
  }
}

// A password-protected backup is made first. The data is then changed, so any restore that went
// through would show.
TEST_F(SettingsControllerTest, ARestoreThatFailsLeavesTheDatabaseAsItWas) {
  storeSettings(filledSettings());
  addPrinter(u"1700000000000001"_s, u"Ender 3 V2"_s);
  SettingsController& c = controller();
  const std::optional<QString> protectedFile = runTask(c.exportBackup(u"doğru parola"_s));
  ASSERT_TRUE(protectedFile.has_value());
  // The workshop the failures must leave alone differs from the backup.
  addPrinter(u"1700000000000009"_s, u"Sonradan Eklenen"_s);
  c.setText(Field::electricityPrice, u"6,1"_s);
  ASSERT_TRUE(c.save());

  // Writes a binary file that holds no JSON object and must be rejected by its structure.
  const QString png = writeFile(u"resim.png"_s, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
  const QString notBackup = writeFile(u"paket.json"_s, R"({"name": "baska-bir-sey", "version": "1.0.0"})");
  const QString array = writeFile(u"dizi.json"_s, R"([{"printers": []}])");
  const QString empty = writeFile(u"bos.json"_s, "");
  // Neither the folder nor the file exists.
  const QString missing = dir_.filePath(u"yok/Plivan_Yedek_1.json"_s);
  const struct {
    const char* name;
    QString path;
    QString password;
    QString message;
  } cases[] = {
      {"wrong password", *protectedFile, u"yanlış parola"_s, u"Hatalı parola veya bozuk dosya."_s},
      {"no password", *protectedFile, u"  "_s,
       u"Bu yedek dosyası parola ile korunmaktadır. Lütfen parolayı giriniz."_s},
      {"an image", png, u""_s, u"Geçersiz yedek dosyası yapısı."_s},
      {"empty file", empty, u""_s, u"Geçersiz yedek dosyası yapısı."_s},
      {"a JSON array", array, u""_s, u"Geçersiz yedek dosyası yapısı."_s},
      {"other JSON", notBackup, u""_s, u"Seçilen dosya bir Plivan yedeği değil."_s},
      {"no such file", missing, u""_s, u"Dosya bulunamadı: "_s + missing},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const std::vector<Row> before = allRows();
    // Every failure returns false and leaves every row as it was.
    EXPECT_FALSE(runTask(c.restoreBackup(item.path, item.password)));
    EXPECT_EQ(lastMessage(), std::pair(Kind::error, u"İçe aktarma hatası: "_s + item.message));
    EXPECT_TRUE(allRows() == before);
    EXPECT_EQ(c.text(Field::electricityPrice), u"6,1"_s) << "the form is not reloaded";
    EXPECT_FALSE(c.isRestoring());
  }
  // The right password still opens it.
  EXPECT_TRUE(runTask(c.restoreBackup(u"  "_s + *protectedFile + u" "_s, u"doğru parola"_s)));
  EXPECT_EQ(c.text(Field::electricityPrice), u"3,75"_s);
}

// Saving while a restore is in progress is refused.
TEST_F(SettingsControllerTest, NothingIsSavedWhileARestoreRuns) {
  SettingsController& c = controller();
  const std::optional<QString> path = runTask(c.exportBackup({}));
  ASSERT_TRUE(path.has_value());
  c.setText(Field::laborRate, u"321"_s);
  // The task is held, not run. isRestoring() is already true right after the call, so the flag is
  // set before the coroutine first suspends.
  QCoro::Task<bool> restoring = c.restoreBackup(*path, {});
  ASSERT_TRUE(c.isRestoring());
  EXPECT_FALSE(c.save());
  EXPECT_EQ(
      lastMessage(),
      std::pair(Kind::warning,
                u"Yedek geri yüklenirken ayarlar kaydedilemez; geri yükleme bitince tekrar deneyin."_s));
  // The restore completes afterwards.
  EXPECT_TRUE(runTask(std::move(restoring)));
  // The typed 321 never reached the database; the stored rate is the exported value, 100.
  EXPECT_DOUBLE_EQ(storedSettings().defaultLaborHourlyRate, 100);
  EXPECT_TRUE(c.save()) << "afterwards saving works again";
}

// The backup folder lies under a regular file, so the export cannot create it.
TEST_F(SettingsControllerTest, AnExportThatCannotBeWrittenSaysWhyAndRemembersNothing) {
  const QString blocker = writeFile(u"dosya"_s, "bir dosya, klasör değil");
  SettingsController& c = controller();
  // The export fails, and no last export path is kept.
  c.setBackupFolder(blocker + u"/alt"_s);
  EXPECT_FALSE(runTask(c.exportBackup({})).has_value());
  const auto [kind, text] = lastMessage();
  EXPECT_EQ(kind, Kind::error);
  EXPECT_TRUE(text.startsWith(u"Yedek alma hatası: "_s)) << text.toStdString();
  EXPECT_TRUE(c.lastExportPath().isEmpty());
  EXPECT_FALSE(c.isExporting());
}

}  // namespace
}  // namespace plivan
