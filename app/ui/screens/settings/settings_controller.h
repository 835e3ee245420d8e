#pragma once

#include "core/slicer_watch/slicer_watcher_status.h"
#include "data/models/app_settings_entity.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>

namespace plivan {

class Clock;
class SlicerWatcherService;
class SqliteDatabase;

// The settings screen's editable texts, each held exactly as typed.
enum class SettingsField {
  electricityPrice,
  laborRate,
  supervisionRate,
  monthlyExpenses,
  monthlyHours,
  businessName,
  businessPhone,
  businessEmail,
  count
};

enum class SettingsMessageKind { error, success, warning };

// The settings screen's state and rules without any widget: the texts loaded from the settings
// row, saving them back, the folder-watch switch and folder, and the backup export and restore.
// The screen shows it; tests drive it directly over a real database file.
class SettingsController : public QObject {
  Q_OBJECT

 public:
  SettingsController(SqliteDatabase& database, const Clock& clock, SlicerWatcherService& watcher,
                     QObject* parent = nullptr);
  ~SettingsController() override;

  // Reads the settings row and the watch configuration into the texts and switches.
  void load();
  bool isLoading() const { return loading_; }
  const AppSettingsEntity& loadedSettings() const { return loaded_; }

  const QString& text(SettingsField field) const { return texts_[index(field)]; }
  void setText(SettingsField field, const QString& text);
  bool commissionVatIsCost() const { return commissionVatIsCost_; }
  void setCommissionVatIsCost(bool isCost) { commissionVatIsCost_ = isCost; }
  // "vatExcluded" or "vatIncluded".
  const QString& commissionBase() const { return commissionBase_; }
  void setCommissionBase(const QString& base) { commissionBase_ = base; }

  // The label a person reads for each field, used in messages about that field.
  static QString fieldLabel(SettingsField field);
  // Stores the texts; an emptied optional field clears its stored value. A number field whose
  // text is not a number refuses the whole save with a message naming the field.
  bool save();

  bool isWatchEnabled() const { return watchEnabled_; }
  // Empty while no folder was chosen.
  const QString& watchedFolder() const { return watchedFolder_; }
  SlicerWatcherStatus watchStatus() const { return watchStatus_; }
  static QString statusLabel(SlicerWatcherStatus status);
  // Turning the watch on needs a chosen folder; true when the switch took the new position.
  bool setWatchEnabled(bool enabled);
  // A folder the user chose; an empty path changes nothing.
  void chooseFolder(const QString& path);
  void folderChoiceFailed(const QString& error);

  // Where exported backups go; the documents folder unless a caller sets another.
  void setBackupFolder(const QString& folder) { backupFolder_ = folder; }
  const QString& backupFolder() const { return backupFolder_; }
  // The file of the last export since this controller was made, else empty.
  const QString& lastExportPath() const { return lastExportPath_; }
  bool isExporting() const { return exporting_; }
  bool isRestoring() const { return restoring_; }
  // Writes a backup (protected when the trimmed password is not empty); the rows are read and the
  // file is written off this thread. The written path, or none after a failure (reported as a message).
  QCoro::Task<std::optional<QString>> exportBackup(QString password);
  // Reads and restores the file off this thread, then loads the screen again. Whether it was
  // restored; a failure is reported as a message and writes nothing when the file is not a
  // backup or the password is wrong.
  QCoro::Task<bool> restoreBackup(QString path, QString password);

 signals:
  // Texts or switches changed by the program (loading).
  void formChanged();
  void watchChanged();
  void busyChanged();
  void messageRequested(plivan::SettingsMessageKind kind, const QString& text);
  // A restore wrote rows over another connection: the other screens learn it from here.
  void restored();

 private:
  static constexpr int index(SettingsField field) { return static_cast<int>(field); }
  void takeWatcherStatus();
  void notify(SettingsMessageKind kind, const QString& text);

  SqliteDatabase& database_;
  const Clock& clock_;
  SlicerWatcherService& watcher_;
  bool loading_ = true;
  AppSettingsEntity loaded_;
  std::array<QString, static_cast<int>(SettingsField::count)> texts_;
  QString vatPercentText_;
  QString commissionPercentText_;
  QString fixedFeeText_;
  bool vatEnabled_ = false;
  bool marketplaceEnabled_ = false;
  bool commissionVatIsCost_ = false;
  QString commissionBase_ = QStringLiteral("vatExcluded");
  bool watchEnabled_ = false;
  QString watchedFolder_;
  SlicerWatcherStatus watchStatus_ = SlicerWatcherStatus::idle;
  QString backupFolder_;
  QString lastExportPath_;
  bool exporting_ = false;
  bool restoring_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plivan
