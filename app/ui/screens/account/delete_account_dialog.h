#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;

namespace plivan {

class AccountCardController;
class BusySpinner;
class PlivanTextField;

// "Hesabı Kalıcı Olarak Sil": asks for the password and a ticked confirmation before the account
// and its server vault go. A failure is shown inside the dialog, which stays open.
class DeleteAccountDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit DeleteAccountDialog(AccountCardController& controller, QWidget* parent = nullptr);
  ~DeleteAccountDialog() override;

  PlivanTextField* passwordField() const { return password_; }
  QCheckBox* confirmBox() const { return confirm_; }
  PlivanButton* cancelButton() const { return cancel_; }
  PlivanButton* deleteButton() const { return delete_; }
  QString errorText() const;
  bool isRunning() const { return running_; }

  QCoro::Task<void> submit();

 private:
  void refreshButtons();

  AccountCardController& controller_;
  QLabel* error_;
  PlivanTextField* password_;
  QCheckBox* confirm_;
  BusySpinner* spinner_;
  PlivanButton* cancel_;
  PlivanButton* delete_;
  bool running_ = false;
};

}  // namespace plivan
