#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <qcoro/qcorotask.h>

class QLabel;

namespace plivan {

class AccountCardController;
class BusySpinner;
class PlivanTextField;

// "Şifre Değiştir": the current and the new password twice, all hidden. A failure is shown inside
// the dialog, which stays open; success closes it.
class ChangePasswordDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit ChangePasswordDialog(AccountCardController& controller, QWidget* parent = nullptr);
  ~ChangePasswordDialog() override;

  PlivanTextField* currentField() const { return current_; }
  PlivanTextField* newField() const { return new_; }
  PlivanTextField* repeatField() const { return repeat_; }
  PlivanButton* cancelButton() const { return cancel_; }
  PlivanButton* submitButton() const { return submit_; }
  QString errorText() const;
  bool isRunning() const { return running_; }

  QCoro::Task<void> submit();

 private:
  void setRunning(bool running);

  AccountCardController& controller_;
  QLabel* error_;
  PlivanTextField* current_;
  PlivanTextField* new_;
  PlivanTextField* repeat_;
  BusySpinner* spinner_;
  PlivanButton* cancel_;
  PlivanButton* submit_;
  bool running_ = false;
};

}  // namespace plivan
