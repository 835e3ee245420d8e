#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <QString>

namespace plivan {

class PlivanButton;
class PlivanTextField;

// "JSON Yedek Al": asks for the optional password that protects the backup. The dialog only
// collects it; the screen writes the file once it is accepted.
class BackupExportDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit BackupExportDialog(QWidget* parent = nullptr);

  PlivanTextField* passwordField() const { return password_; }
  PlivanButton* cancelButton() const { return cancel_; }
  PlivanButton* saveButton() const { return save_; }
  // As typed; the export trims it.
  QString password() const;
  // Empties the field, so the password does not stay in a widget after the dialog closed.
  void forgetPassword();

 private:
  PlivanTextField* password_;
  PlivanButton* cancel_;
  PlivanButton* save_;
};

}  // namespace plivan
