/*
 * Gives the profile dialogs their shared save path. A subclass adds its fields with addTextField
 * and addNumberField, then calls finish, and implements buildAndWrite. Enter in any field and the
 * Kaydet button both lead to save. save clears old help texts, builds and writes through the
 * subclass with the clock's current time, then either shows a thrown error, marks the field named
 * in the outcome, returns focus to the name, or accepts the dialog.
 */
#include "ui/screens/profiles/profile_record_dialog.h"

#include "base/time/clock.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

ProfileRecordDialog::ProfileRecordDialog(const QString& title, const QString& icon, const Clock& clock,
                                         QWidget* parent)
    : PlivanDialog(title, icon, parent), clock_(clock) {
  setMinimumWidth(440);
}

PlivanTextField* ProfileRecordDialog::addTextField(const QString& label, const QString& text,
                                                   const QString& hint) {
  PlivanTextField::Options options;
  options.hint = hint;
  auto* field = new PlivanTextField(label, text, options, this);
  bodyLayout()->addWidget(field);
  // Registered so save can clear its help text and find it by label.
  fields_.push_back(field);
  // Enter in any field saves, just like Kaydet.
  connect(field, &PlivanTextField::submitted, this, [this] { save(); });
  return field;
}

PlivanTextField* ProfileRecordDialog::addNumberField(const QString& label, const QString& text,
                                                     const QString& unit) {
  PlivanTextField::Options options;
  options.suffix = unit;
  options.numeric = true;
  auto* field = new PlivanTextField(label, text, options, this);
  bodyLayout()->addWidget(field);
  fields_.push_back(field);
  connect(field, &PlivanTextField::submitted, this, [this] { save(); });
  return field;
}

// Must run after the fields are added: save uses name_ when the name is blank.
void ProfileRecordDialog::finish(PlivanTextField* nameField) {
  name_ = nameField;
  addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  save_ = addActionButton(
      QStringLiteral("Kaydet"), PlivanButtonType::primary, [this] { save(); }, QStringLiteral("kaydet"));
  save_->setDefault(true);
  name_->lineEdit()->setFocus();
}

bool ProfileRecordDialog::save() {
  error_.clear();
  // Old messages go first, so a field marked by an earlier attempt is clean if this attempt fails
  // elsewhere or succeeds.
  for (PlivanTextField* field : fields_) field->setHelp({});
  Outcome outcome;
  // A thrown error, such as from the write, keeps the dialog open with the message shown.
  try {
    outcome = buildAndWrite(clock_.epochMicroseconds());
  } catch (const std::exception& e) {
    error_ = QString::fromUtf8(e.what());
    BottomMessage::showError(this, QStringLiteral("Hata: ") + error_);
    return false;
  }
  if (!outcome.error.isEmpty()) {
    error_ = outcome.error;
    for (PlivanTextField* field : fields_) {
      // Matched by label text, so the field name in the outcome must equal the label the field was
      // created with.
      if (field->label() == outcome.errorField) {
        field->setHelp(outcome.error);
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
      }
    }
    BottomMessage::showError(this, outcome.error);
    return false;
  }
  // Neither an error nor a write means the name was blank.
  if (!outcome.written) {
    // A blank name: nothing is saved and the dialog stays open at the name.
    name_->lineEdit()->setFocus();
    return false;
  }
  accept();
  return true;
}

}  // namespace plivan
