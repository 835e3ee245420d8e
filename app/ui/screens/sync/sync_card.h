#pragma once

#include "ui/screens/sync/sync_card_controller.h"
#include "ui/widgets/plivan_dialog.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace plivan {

class PlivanButton;
class PlivanCard;
class PlivanSwitch;
class PlivanTextField;
class SyncStatusGlyph;

// The card that switches device-to-device sync on and off, runs it, shows the key for another
// device, connects to a vault by key and deletes the vault on the server. It sits on the account
// screen; it sets itself up and starts a silent run each time it is shown with a stored key.
class SyncCard : public QWidget {
  Q_OBJECT

 public:
  SyncCard(SqliteDatabase& database, const Clock& clock, SecureKeyStorage keyStore,
           SyncUpdateNotifier& notifier, SyncServerAccess access, QWidget* parent = nullptr);
  ~SyncCard() override;

  SyncCardController& controller() { return controller_; }
  PlivanCard* card() const { return card_; }
  PlivanSwitch* syncSwitch() const { return switch_; }
  QLabel* statusLabel() const { return statusLabel_; }
  PlivanButton* runButton() const { return runButton_; }
  PlivanButton* showKeyButton() const { return showKeyButton_; }
  PlivanButton* connectButton() const { return connectButton_; }
  PlivanButton* offConnectButton() const { return offConnectButton_; }
  PlivanTextField* addressField() const { return addressField_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  QWidget* onView() const { return onView_; }
  QWidget* offView() const { return offView_; }
  QLabel* loadingLabel() const { return loading_; }
  // The dialog the card has open, if any.
  PlivanDialog* openDialog() const { return dialog_; }

  // The dialogs, opened as their buttons open them.
  void askSwitchOn();
  QCoro::Task<void> showKey();
  void askConnect();
  void askDeleteVault();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void openDialog(PlivanDialog* dialog);
  void showNotice(SyncCardController::NoticeKind kind, const QString& text);
  void applyAddress();

  SyncCardController controller_;
  PlivanCard* card_;
  PlivanSwitch* switch_;
  QLabel* loading_;
  QLabel* description_;
  QWidget* offView_;
  PlivanButton* offConnectButton_;
  QWidget* onView_;
  SyncStatusGlyph* glyph_;
  QLabel* statusLabel_;
  PlivanButton* runButton_;
  PlivanButton* showKeyButton_;
  PlivanButton* connectButton_;
  PlivanTextField* addressField_;
  QPushButton* deleteButton_;
  QPointer<PlivanDialog> dialog_;
};

}  // namespace plivan
