#pragma once

#include "ui/widgets/plivan_dialog.h"

#include <QString>

#include <functional>

namespace plivan {

class Clock;
class PlivanButton;
class PlivanTextField;

// The frame of the material, hardware-preset and consumable dialogs: labelled fields, "İptal" and
// "Kaydet". Saving builds the record from the fields; a blank name keeps the dialog open, a number
// that cannot be used is named in a message and nothing is written; a failed write is shown and
// the dialog stays open.
class ProfileRecordDialog : public PlivanDialog {
  Q_OBJECT

 public:
  PlivanButton* saveButton() const { return save_; }
  // The last reason saving was refused (empty after a save or a blank name).
  QString errorText() const { return error_; }
  // What "Kaydet" does; true when the record was written and the dialog closed.
  bool save();

 protected:
  ProfileRecordDialog(const QString& title, const QString& icon, const Clock& clock, QWidget* parent);

  PlivanTextField* addTextField(const QString& label, const QString& text, const QString& hint = {});
  PlivanTextField* addNumberField(const QString& label, const QString& text, const QString& unit);
  // Adds the buttons; called once the fields are in place.
  void finish(PlivanTextField* nameField);

  // Builds and writes the record; returns false with `error`/`errorField` set when it cannot be
  // built, true with both empty for a blank name (nothing written) or a written record.
  struct Outcome {
    bool written = false;
    QString error;
    QString errorField;
  };
  virtual Outcome buildAndWrite(long long epochMicroseconds) = 0;

 private:
  const Clock& clock_;
  PlivanTextField* name_ = nullptr;
  PlivanButton* save_ = nullptr;
  QString error_;
  std::vector<PlivanTextField*> fields_;
};

}  // namespace plivan
