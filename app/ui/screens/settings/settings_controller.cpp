/*
 * Backs the settings screen. It keeps the form's texts and switches, validates them, and saves
 * them through AppSettingsRepository. It also drives the slicer-folder watcher and runs JSON
 * backup exports and restores. Results go out only through signals: formChanged and watchChanged
 * for the form, busyChanged for the two busy flags, messageRequested for messages, and restored
 * after a successful restore. Exports and restores are coroutines that refuse to start while
 * either one runs. They work on a worker connection when the database has a file, and they check
 * alive_ after each wait before touching the controller again.
 */
#include "ui/screens/settings/settings_controller.h"

#include "base/money/money_utils.h"
#include "base/time/clock.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "data/database/database_schema.h"
#include "data/database/sqlite_database.h"
#include "data/repositories/app_settings_repository.h"
#include "data/services/json_backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace plivan {

namespace {

using Field = SettingsField;

// Exceptions carry UTF-8 text, which is what the person is shown.
QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

// The number a text stands for, or NaN when it is not a number a person could type here (the
// fields take digits, a point and a comma only).
double parsedNumber(const QString& text) {
  // Only digits, points, commas and white space pass. A minus sign or a letter makes the text "not
  // a number", so negative values cannot be entered.
  const bool typable = std::all_of(
      text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'.' || c == u',' || c.isSpace(); });
  if (!typable) return std::numeric_limits<double>::quiet_NaN();
  const double value = MoneyUtils::parseDouble(text, std::numeric_limits<double>::quiet_NaN());
  return std::isfinite(value) && value >= 0 ? value : std::numeric_limits<double>::quiet_NaN();
}

std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Any of the keys a backup's data object or its protected wrapper carries.
bool looksLikeBackup(const std::string& text) {
  // Parsing without exceptions: a malformed text comes back as a discarded value instead of
  // throwing.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  // Invalid JSON is let through, so the restore itself reports the parse error.
  if (root.is_discarded() || !root.is_object()) return true;  // the restore names what is wrong
  if (root.contains("encrypted") || root.contains("cipherText")) return true;
  const auto data = root.find("data");
  // The keys are looked for inside "data" when it is an object, otherwise at the top level.
  const nlohmann::json& object = data != root.end() && data->is_object() ? *data : root;
  if (object.contains("exported_at")) return true;
  // A backup carries one array per synced table, under the table's name.
  for (const QString& table : DatabaseSchema::syncedTableNames()) {
    if (object.contains(table.toStdString())) return true;
  }
  return false;
}

struct FileRead {
  std::string text;
  QString error;
};

FileRead readBackupFile(const QString& path) {
  // Each failure is reported as text with empty content, so the caller needs only to test the
  // error.
  if (!QFileInfo(path).isFile()) return {{}, QStringLiteral("Dosya bulunamadı: ") + path};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {{},
            QStringLiteral("Dosya okunamadı: ") + path + QStringLiteral(" (") + file.errorString() + u')'};
  }
  const QByteArray bytes = file.readAll();
  FileRead read{bytes.toStdString(), {}};
  // A valid JSON object without any known key is refused here, before any database work starts.
  if (!looksLikeBackup(read.text)) {
    read.text.clear();
    read.error = QStringLiteral("Seçilen dosya bir Plivan yedeği değil.");
  }
  return read;
}

// The failure text, empty when the file was written whole.
QString writeBackupFile(const QString& path, const std::string& text) {
  // The backup folder is created when it is missing.
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return QStringLiteral("Klasör oluşturulamadı: ") + QFileInfo(path).absolutePath();
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file at that path untouched.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  // A short write returns without commit, and the uncommitted temporary file is then discarded.
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    return file.errorString();
  }
  // The commit's result decides success; an empty text means the whole file is in place.
  if (!file.commit()) return file.errorString();
  return {};
}

// Backups of a database file run on a worker over a connection of their own, so the window keeps
// drawing while thousands of rows are read or written; SQLite keeps the two connections apart. A
// database without a file (in memory) cannot be opened twice: its backups run on this thread.
bool hasOwnFile(const SqliteDatabase& database) {
  // The shared and URI forms are kept on this thread as well as the empty path.
  const QString& path = database.path();
  return !path.isEmpty() && path != QStringLiteral(":memory:") && !path.startsWith(QStringLiteral("file:"));
}

std::unique_ptr<SqliteDatabase> workerConnection(const QString& path) {
  std::unique_ptr<SqliteDatabase> connection = SqliteDatabase::open(path);
  // A write of the window's connection holds the file for a moment: wait for it, do not fail.
  connection->rawQuery(QStringLiteral("PRAGMA busy_timeout = 10000"));
  // A restore's transaction kept in memory until its commit, instead of spilling to the file early
  // and locking the window's connection out for the rest of it.
  connection->rawQuery(QStringLiteral("PRAGMA cache_size = -32768"));
  return connection;
}

// The failure text, empty when the backup file was written.
QString exportTo(SqliteDatabase& database, const Clock& clock, const std::optional<QString>& password,
                 const QString& path) {
  // The backup text is built completely before any file is touched, so a failed export writes
  // nothing.
  std::string text;
  try {
    text = JsonBackupService(database, clock).exportBackup(password);
  } catch (const std::exception& error) {
    return errorText(error);
  }
  return writeBackupFile(path, text);
}

struct RestoreOutcome {
  std::optional<ImportSummary> summary;
  QString failure;
};

// Turns an import exception into a failure text; a summary is present only when the import
// returned.
RestoreOutcome restoreInto(SqliteDatabase& database, const Clock& clock, const std::string& text,
                           const std::optional<QString>& password) {
  try {
    return {JsonBackupService(database, clock).importBackup(text, password), {}};
  } catch (const std::exception& error) {
    return {std::nullopt, errorText(error)};
  }
}

}  // namespace

// Backups go to the Documents folder by default.
SettingsController::SettingsController(SqliteDatabase& database, const Clock& clock,
                                       SlicerWatcherService& watcher, QObject* parent)
    : QObject(parent),
      database_(database),
      clock_(clock),
      watcher_(watcher),
      backupFolder_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
  // The watch can stop by itself (its folder disappeared): the status line follows it.
  connect(&watcher_, &SlicerWatcherService::statusChanged, this, [this] {
    takeWatcherStatus();
    emit watchChanged();
  });
}

SettingsController::~SettingsController() = default;

// Field::count is only the number of fields and has no label.
QString SettingsController::fieldLabel(SettingsField field) {
  switch (field) {
    case Field::electricityPrice:
      return QStringLiteral("Elektrik Fiyatı (TL/kWh)");
    case Field::laborRate:
      return QStringLiteral("Varsayılan Elle İşçilik Ücreti (TL/saat)");
    case Field::supervisionRate:
      return QStringLiteral("Makine Gözetim Ücreti (TL/saat, Opsiyonel)");
    case Field::monthlyExpenses:
      return QStringLiteral("Aylık Sabit Genel Giderler (Kira vb. TL)");
    case Field::monthlyHours:
      return QStringLiteral("Aylık Tahmini Toplam Baskı Saati");
    case Field::businessName:
      return QStringLiteral("İşletme / Atölye Adı");
    case Field::businessPhone:
      return QStringLiteral("İletişim Telefonu");
    case Field::businessEmail:
      return QStringLiteral("E-Posta / Web Adresi");
    case Field::count:
      break;
  }
  return {};
}

// The watcher status, as words for the status line.
QString SettingsController::statusLabel(SlicerWatcherStatus status) {
  switch (status) {
    case SlicerWatcherStatus::idle:
      return QStringLiteral("Beklemede");
    case SlicerWatcherStatus::watching:
      return QStringLiteral("İzleniyor");
    case SlicerWatcherStatus::directoryNotFound:
      return QStringLiteral("Klasör bulunamadı");
    case SlicerWatcherStatus::error:
      return QStringLiteral("Hata");
  }
  return {};
}

// loading_ marks the span in which the form is being filled from storage, rather than edited.
void SettingsController::load() {
  loading_ = true;
  loaded_ = AppSettingsRepository(database_, clock_).getSettings();
  const SlicerWatcherConfig config = watcher_.loadConfig();
  const AppSettingsEntity& s = loaded_;
  texts_[index(Field::electricityPrice)] = MoneyUtils::formatNumber(s.electricityKwhPrice, 2);
  texts_[index(Field::laborRate)] = MoneyUtils::formatNumber(s.defaultLaborHourlyRate, 2);
  texts_[index(Field::supervisionRate)] = MoneyUtils::formatNumber(s.defaultMachineSupervisionRate, 2);
  texts_[index(Field::monthlyExpenses)] =
      s.monthlyFixedExpenses ? MoneyUtils::formatNumber(*s.monthlyFixedExpenses, 0) : QString();
  texts_[index(Field::monthlyHours)] =
      s.monthlyPrintHours ? MoneyUtils::formatNumber(*s.monthlyPrintHours, 0) : QString();
  vatEnabled_ = s.isVatEnabled;
  // Rates are stored as fractions and shown as whole percents: 0.2 becomes "20". save divides by
  // 100 again.
  vatPercentText_ = MoneyUtils::formatNumber(s.vatRate * 100, 0);
  marketplaceEnabled_ = s.isMarketplaceEnabled;
  commissionPercentText_ = MoneyUtils::formatNumber(s.commissionRate * 100, 0);
  fixedFeeText_ = MoneyUtils::formatNumber(s.fixedFee, 2);
  commissionBase_ = s.commissionBase;
  commissionVatIsCost_ = s.commissionVatIsCost;
  texts_[index(Field::businessName)] = s.businessName.value_or(QString());
  texts_[index(Field::businessPhone)] = s.businessPhone.value_or(QString());
  texts_[index(Field::businessEmail)] = s.businessEmail.value_or(QString());
  watchEnabled_ = config.isEnabled;
  watchedFolder_ = config.watchedDirectoryPath.value_or(QString());
  takeWatcherStatus();
  loading_ = false;
  emit formChanged();
  emit watchChanged();
}

// Only stores the text; it is checked when save runs.
void SettingsController::setText(SettingsField field, const QString& text) {
  if (field == Field::count) return;
  texts_[index(field)] = text;
}

// Validates every number before writing, so either all changes are saved or none. Returns whether
// they were.
bool SettingsController::save() {
  // The restore rewrites the settings row and then shows it; a save now would be overwritten.
  if (restoring_) {
    notify(
        SettingsMessageKind::warning,
        QStringLiteral("Yedek geri yüklenirken ayarlar kaydedilemez; geri yükleme bitince tekrar deneyin."));
    return false;
  }
  // A number field holding something that is not a number is refused rather than replaced by a
  // default the user never typed; an empty one takes its default.
  const auto number = [this](Field field, double fallback) -> std::optional<double> {
    // Empty or blank gives the field's fallback; text that is not a non-negative number gives no
    // value.
    const QString& typed = text(field);
    if (typed.trimmed().isEmpty()) return fallback;
    const double value = parsedNumber(typed);
    if (std::isnan(value)) return std::nullopt;
    return value;
  };
  // Returns false, so a refusal can be returned straight from save.
  const auto refuse = [this](Field field) {
    notify(SettingsMessageKind::error,
           fieldLabel(field) + QStringLiteral(" için geçerli bir sayı giriniz (örnek: 12,5)."));
    return false;
  };
  // Fields in changes that are left unset are left as they are by copyWith; a clear flag empties
  // one instead.
  AppSettingsEntity::Changes changes;
  // The three required numbers and their defaults when blank: 3.5, 100 and 0.
  const struct {
    Field field;
    double fallback;
    std::optional<double>* target;
  } required[] = {
      {Field::electricityPrice, 3.5, &changes.electricityKwhPrice},
      {Field::laborRate, 100, &changes.defaultLaborHourlyRate},
      {Field::supervisionRate, 0, &changes.defaultMachineSupervisionRate},
  };
  // The first bad field stops the save and names that field; nothing is written.
  for (const auto& entry : required) {
    const std::optional<double> value = number(entry.field, entry.fallback);
    if (!value) return refuse(entry.field);
    *entry.target = value;
  }
  // An emptied optional field clears its stored value: that is what a person emptying it means.
  const struct {
    Field field;
    std::optional<double>* target;
    bool* clear;
  } optionalNumbers[] = {
      {Field::monthlyExpenses, &changes.monthlyFixedExpenses, &changes.clear.monthlyFixedExpenses},
      {Field::monthlyHours, &changes.monthlyPrintHours, &changes.clear.monthlyPrintHours},
  };
  for (const auto& entry : optionalNumbers) {
    // Blank sets the clear flag and leaves the target unset.
    if (text(entry.field).trimmed().isEmpty()) {
      *entry.clear = true;
      continue;
    }
    // A bad entry here is refused the same way as a required one.
    const std::optional<double> value = number(entry.field, 0);
    if (!value) return refuse(entry.field);
    *entry.target = value;
  }
  // The percent texts are not refused: each is parsed with a fallback, 20 for the two rates and 0
  // for the fixed fee.
  changes.isVatEnabled = vatEnabled_;
  changes.vatRate = MoneyUtils::parseDouble(vatPercentText_, 20) / 100;
  changes.isMarketplaceEnabled = marketplaceEnabled_;
  changes.commissionRate = MoneyUtils::parseDouble(commissionPercentText_, 20) / 100;
  changes.fixedFee = MoneyUtils::parseDouble(fixedFeeText_, 0);
  changes.commissionBase = commissionBase_;
  changes.commissionVatIsCost = commissionVatIsCost_;
  // Trimmed business texts; one left empty is cleared, not kept.
  changes.businessName = trimmedOrNone(text(Field::businessName));
  changes.businessPhone = trimmedOrNone(text(Field::businessPhone));
  changes.businessEmail = trimmedOrNone(text(Field::businessEmail));
  changes.clear.businessName = !changes.businessName;
  changes.clear.businessPhone = !changes.businessPhone;
  changes.clear.businessEmail = !changes.businessEmail;

  // A failing save reports the error and leaves loaded_ as it was, so the next save starts from
  // the stored row again.
  try {
    // The current time goes into the updated settings.
    const AppSettingsEntity updated = loaded_.copyWith(changes, clock_.now());
    AppSettingsRepository(database_, clock_).saveSettings(updated);
    // Adopted only after the repository accepted the row.
    loaded_ = updated;
  } catch (const std::exception& error) {
    notify(SettingsMessageKind::error, QStringLiteral("Ayarlar kaydedilemedi: ") + errorText(error));
    return false;
  }
  notify(SettingsMessageKind::success, QStringLiteral("Ayarlar başarıyla kaydedildi."));
  return true;
}

// Caches the watcher's status for the screen.
void SettingsController::takeWatcherStatus() {
  watchStatus_ = watcher_.status();
}

// Returns false only when there is no folder to watch. A start that fails is reported but still
// returns true, since the choice was stored.
bool SettingsController::setWatchEnabled(bool enabled) {
  if (enabled && watchedFolder_.isEmpty()) {
    notify(SettingsMessageKind::warning,
           QStringLiteral("Lütfen önce izlenecek bir dilimleyici çıktı klasörü seçin."));
    // Emitting watchChanged lets the screen read watchEnabled_, which is still unchanged, and put
    // the switch back.
    emit watchChanged();  // the switch goes back to off
    return false;
  }
  watchEnabled_ = enabled;
  const std::optional<QString> folder =
      watchedFolder_.isEmpty() ? std::nullopt : std::optional<QString>(watchedFolder_);
  // The choice is stored before the watch starts or stops.
  watcher_.saveConfig(watcher_.config().copyWith(enabled, folder));
  if (enabled) {
    // The status is read after the start attempt, so a failed start shows up in the status line.
    const bool started = watcher_.startWatching(watchedFolder_);
    takeWatcherStatus();
    // The watcher's own reason is shown when it gives one; otherwise a general text is used.
    if (!started) {
      const QString reason = watcher_.lastError().value_or(QString());
      notify(SettingsMessageKind::error, reason.isEmpty() ? QStringLiteral("Klasör izlenemiyor.") : reason);
    }
  } else {
    watcher_.stopWatching();
    takeWatcherStatus();
  }
  emit watchChanged();
  return true;
}

// An empty path, such as from a cancelled picker, changes nothing.
void SettingsController::chooseFolder(const QString& path) {
  if (path.isEmpty()) return;
  watchedFolder_ = path;
  // The folder is stored along with the current on/off choice.
  watcher_.saveConfig(watcher_.config().copyWith(watchEnabled_, path));
  if (watchEnabled_) {
    // A running watch moves to the new folder. A failure here shows only through the status, not
    // as a message.
    watcher_.startWatching(path);
    takeWatcherStatus();
  }
  emit watchChanged();
}

void SettingsController::folderChoiceFailed(const QString& error) {
  notify(SettingsMessageKind::error, QStringLiteral("Klasör seçimi başarısız: ") + error);
}

// Gives the written path, or nothing when busy, failed, or when the controller went away during
// the work.
QCoro::Task<std::optional<QString>> SettingsController::exportBackup(QString password) {
  // One backup operation at a time, export or restore.
  if (exporting_ || restoring_) co_return std::nullopt;
  // A weak copy of alive_, so the code can tell after the wait whether the controller still
  // exists.
  const std::weak_ptr<bool> alive = alive_;
  exporting_ = true;
  emit busyChanged();
  // Named after the clock's epoch milliseconds, so each export gets its own file in the backup
  // folder.
  const QString path = QDir(backupFolder_)
                           .filePath(QStringLiteral("Plivan_Yedek_") +
                                     QString::number(clock_.epochMilliseconds()) + QStringLiteral(".json"));
  // Blank passwords become no password; this trimmed copy is the one used.
  const std::optional<QString> usable = trimmedOrNone(password);
  // Overwrites the characters of the parameter once usable holds the trimmed password.
  password.fill(u'\0');
  QString failure;
  // A file database is exported on a worker over its own connection; anything else is exported
  // here, blocking until done.
  if (hasOwnFile(database_)) {
    // The future is made in its own statement: g++ 12 frees the temporaries of a co_await
    // expression twice.
    QFuture<QString> work = QtConcurrent::run([file = database_.path(), &clock = clock_, usable, path] {
      // Errors in opening the worker connection become failure text too, so the future always
      // yields a string.
      try {
        const std::unique_ptr<SqliteDatabase> connection = workerConnection(file);
        return exportTo(*connection, clock, usable, path);
      } catch (const std::exception& error) {
        return errorText(error);
      }
    });
    // The controller is suspended here while the event loop keeps running.
    failure = co_await work;
  } else {
    failure = exportTo(database_, clock_, usable, path);
  }
  // When the controller is gone, its members are not touched, not even the busy flag.
  if (alive.expired()) co_return std::nullopt;  // the screen went away meanwhile
  exporting_ = false;
  emit busyChanged();
  if (!failure.isEmpty()) {
    notify(SettingsMessageKind::error, QStringLiteral("Yedek alma hatası: ") + failure);
    co_return std::nullopt;
  }
  // Remembered so a later restore dialog can offer this file.
  lastExportPath_ = path;
  notify(SettingsMessageKind::success, QStringLiteral("Yedek dosyası kaydedildi:\n") + path);
  co_return path;
}

// Gives true only when the file was read and imported; then the form is reloaded.
QCoro::Task<bool> SettingsController::restoreBackup(QString path, QString password) {
  // Path and password arrive by value, so the coroutine keeps its own copies across its waits.
  path = path.trimmed();
  // A blank path, or any backup already running, returns false without a message.
  if (path.isEmpty() || exporting_ || restoring_) co_return false;
  const std::weak_ptr<bool> alive = alive_;
  restoring_ = true;
  emit busyChanged();
  const std::optional<QString> usable = trimmedOrNone(password);
  password.fill(u'\0');
  RestoreOutcome outcome;
  // With a file, both reading and importing run on the worker; an in-memory database is read on a
  // worker but imported here.
  if (hasOwnFile(database_)) {
    QFuture<RestoreOutcome> work =
        QtConcurrent::run([file = database_.path(), &clock = clock_, usable, path] {
          // The file is read before the connection is opened, so a bad file never touches the
          // database.
          const FileRead read = readBackupFile(path);
          if (!read.error.isEmpty()) return RestoreOutcome{std::nullopt, read.error};
          try {
            const std::unique_ptr<SqliteDatabase> connection = workerConnection(file);
            return restoreInto(*connection, clock, read.text, usable);
          } catch (const std::exception& error) {
            return RestoreOutcome{std::nullopt, errorText(error)};
          }
        });
    outcome = co_await work;
  } else {
    // Only the file reading leaves this thread, since the in-memory connection cannot be opened on
    // another one.
    QFuture<FileRead> reading = QtConcurrent::run([path] { return readBackupFile(path); });
    const FileRead read = co_await reading;
    // The controller may be gone after reading; then the import is not started.
    if (alive.expired()) co_return false;
    // The import runs only when the read succeeded; otherwise the read error is the failure.
    outcome = read.error.isEmpty() ? restoreInto(database_, clock_, read.text, usable)
                                   : RestoreOutcome{std::nullopt, read.error};
  }
  // The same check after the wait on the worker path.
  if (alive.expired()) co_return false;
  restoring_ = false;
  emit busyChanged();
  if (!outcome.summary) {
    notify(SettingsMessageKind::error, QStringLiteral("İçe aktarma hatası: ") + outcome.failure);
    co_return false;
  }
  notify(SettingsMessageKind::success,
         QStringLiteral("Yedek başarıyla aktarıldı!\n") + outcome.summary->toString());
  // The restored settings and watcher config are reread into the form before restored() is
  // emitted.
  load();
  emit restored();
  co_return true;
}

// Every message leaves through this one signal, with its kind.
void SettingsController::notify(SettingsMessageKind kind, const QString& text) {
  emit messageRequested(kind, text);
}

}  // namespace plivan
