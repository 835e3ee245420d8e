/*
 * Declares the settings screen widget, which holds a SettingsController, a set of cards made by
 * its private build methods, one text field per SettingsField kept in an array indexed by that
 * enum, and guarded pointers to the backup dialogs it opens. Public getters hand out single child
 * widgets, and the slots reload, save, open the export or restore dialog and choose a folder. The
 * folder and file choosers are stored std::function values that callers can replace through the
 * two setters. The two layout flags it reports both start true.
 */
#pragma once

#include "ui/screens/settings/backup_export_dialog.h"
#include "ui/screens/settings/backup_restore_dialog.h"
#include "ui/screens/settings/settings_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace plivan {

class Clock;
class PlivanButton;
class PlivanCard;
class PlivanSwitch;
class PlivanTextField;
class SlicerWatcherService;
class SqliteDatabase;
class SyncUpdateNotifier;
class UpdateService;
class UpdateSettingsCard;

// "Ayarlar": the workshop's standing values, the business details of the proposals, backup and
// restore, the slicer-folder watch, the update preferences and the privacy note.
class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  // Reads and saves through `database`; reloads when the settings row changes there or when
  // `syncNotifier` says records changed behind its back.
  SettingsScreen(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
                 SlicerWatcherService& watcher, UpdateService& updates, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  // Dereferences controller_ with no null check, so the pointer must be set before this is called;
  // the const getter still returns a mutable controller.
  SettingsController& controller() const { return *controller_; }

  // The folder chooser: the chosen folder, nothing when cancelled; it may throw.
  using FolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;
  // Replaces any earlier chooser; until this is called folderChooser_ is an empty std::function.
  void setFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }
  void setFileChooser(BackupRestoreDialog::FileChooser chooser) { fileChooser_ = std::move(chooser); }

  // The title row shows the labelled save button; false: the icon button with its tooltip.
  bool hasLabelledSave() const { return labelledSave_; }
  // Name and phone share one row.
  bool isWideLayout() const { return wide_; }
  // Indexes fields_ by the enum's integer value; SettingsField::count only sizes the array and is
  // not a valid argument. A field that was never created reads as null because the array starts
  // zeroed.
  PlivanTextField* field(SettingsField field) const { return fields_[static_cast<int>(field)]; }
  PlivanButton* saveButton() const { return saveButton_; }
  QToolButton* saveIconButton() const { return saveIcon_; }
  PlivanSwitch* commissionVatSwitch() const { return commissionVatSwitch_; }
  QRadioButton* vatExcludedChoice() const { return vatExcluded_; }
  QRadioButton* vatIncludedChoice() const { return vatIncluded_; }
  PlivanButton* exportButton() const { return exportButton_; }
  PlivanButton* restoreButton() const { return restoreButton_; }
  QProgressBar* backupProgress() const { return backupProgress_; }
  QLabel* backupProgressLabel() const { return backupProgressLabel_; }
  PlivanSwitch* watchSwitch() const { return watchSwitch_; }
  QLabel* folderLabel() const { return folderLabel_; }
  PlivanButton* chooseFolderButton() const { return chooseFolderButton_; }
  QLabel* watchStatusLabel() const { return statusLabel_; }
  UpdateSettingsCard* updateCard() const { return updateCard_; }
  // The cards top to bottom.
  QList<PlivanCard*> cards() const;
  QScrollArea* scrollArea() const { return scroll_; }
  QWidget* loadingIndicator() const { return loading_; }
  // The dialog open right now, else null.
  BackupExportDialog* exportDialog() const { return exportDialog_; }
  BackupRestoreDialog* restoreDialog() const { return restoreDialog_; }

 public slots:
  void reloadFromDatabase();
  void save();
  void openExportDialog();
  void openRestoreDialog();
  void chooseFolder();

 protected:
  // Overrides the widget's resize handling; the screen declares fitLayout and the wide_ and
  // labelledSave_ flags for layout that depends on the screen's size.
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildTitleRow();
  PlivanCard* buildEnergyCard();
  PlivanCard* buildTaxCard();
  PlivanCard* buildBusinessCard();
  PlivanCard* buildBackupCard();
  PlivanCard* buildWatchCard();
  PlivanCard* buildPrivacyCard();
  // Creates the text field for one SettingsField slot; `numeric` and `suffix` are passed per
  // field.
  PlivanTextField* makeField(SettingsField field, const QString& hint, const QString& suffix, bool numeric);
  void fitLayout();
  void refreshForm();
  void refreshWatch();
  void refreshBusy();
  void refreshLoading();
  void showMessage(SettingsMessageKind kind, const QString& text);

  SettingsController* controller_;
  FolderChooser folderChooser_;
  BackupRestoreDialog::FileChooser fileChooser_;
  // Both flags start true, so before any layout pass the screen reports the labelled save button
  // and a shared name and phone row.
  bool labelledSave_ = true;
  bool wide_ = true;
  // One slot per SettingsField value, value-initialised to null by the empty braces.
  std::array<PlivanTextField*, static_cast<int>(SettingsField::count)> fields_{};
  QStackedWidget* pages_;
  QWidget* loading_;
  QScrollArea* scroll_;
  QLabel* title_;
  PlivanButton* saveButton_;
  QToolButton* saveIcon_;
  PlivanCard* energyCard_;
  PlivanCard* taxCard_;
  PlivanCard* businessCard_;
  PlivanCard* backupCard_;
  PlivanCard* watchCard_;
  PlivanCard* privacyCard_;
  UpdateSettingsCard* updateCard_;
  // The pointers from here down start null and stay null until the code that creates each widget
  // sets them.
  QBoxLayout* namePhoneRow_ = nullptr;
  PlivanSwitch* commissionVatSwitch_ = nullptr;
  QRadioButton* vatExcluded_ = nullptr;
  QRadioButton* vatIncluded_ = nullptr;
  PlivanButton* exportButton_ = nullptr;
  PlivanButton* restoreButton_ = nullptr;
  QProgressBar* backupProgress_ = nullptr;
  QLabel* backupProgressLabel_ = nullptr;
  PlivanSwitch* watchSwitch_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  PlivanButton* chooseFolderButton_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  // QPointer clears itself when its dialog is destroyed, so exportDialog() and restoreDialog()
  // return null once the dialog is gone, with no manual reset.
  QPointer<BackupExportDialog> exportDialog_;
  QPointer<BackupRestoreDialog> restoreDialog_;
};

}  // namespace plivan
