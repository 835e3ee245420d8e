/*
 * A dialog that takes the current password and the new one twice, all obscured, and passes them to
 * the controller's changePassword. The default button and Enter in any field both run submit.
 * While the controller works, submit disables every input and shows a spinner. When it returns, a
 * failure text appears inside the dialog, which stays open; success accepts the dialog.
 */
#include "ui/screens/account/change_password_dialog.h"

#include "ui/screens/account/account_card_controller.h"
#include "ui/screens/account/busy_spinner.h"
#include "ui/widgets/plivan_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace plivan {

namespace {
PlivanTextField* passwordField(const QString& label) {
  PlivanTextField::Options options;
  options.obscured = true;
  auto* field = new PlivanTextField(label, QString(), options);
  field->lineEdit()->setAccessibleDescription(QStringLiteral("Şifre alanı"));
  return field;
}
}  // namespace

ChangePasswordDialog::ChangePasswordDialog(AccountCardController& controller, QWidget* parent)
    : PlivanDialog(QStringLiteral("Şifre Değiştir"), QStringLiteral("kilit"), parent),
      controller_(controller),
      error_(new QLabel()),
      current_(passwordField(QStringLiteral("Mevcut Şifre"))),
      new_(passwordField(QStringLiteral("Yeni Şifre (En az 10 karakter)"))),
      repeat_(passwordField(QStringLiteral("Yeni Şifre Tekrar"))),
      spinner_(new BusySpinner(22)) {
  error_->setObjectName(QStringLiteral("accountDialogError"));
  error_->setWordWrap(true);
  error_->setStyleSheet(
      QStringLiteral("background: #FEF2F2; border: 1px solid #FCA5A5; border-radius: 8px; "
                     "color: #DC2626; padding: 8px;"));
  // The error box stays hidden until the first failure; errorText reads empty while it is hidden.
  error_->hide();
  bodyLayout()->addWidget(error_);
  bodyLayout()->addWidget(current_);
  bodyLayout()->addWidget(new_);
  bodyLayout()->addWidget(repeat_);
  bodyLayout()->addWidget(spinner_, 0, Qt::AlignHCenter);
  spinner_->hide();
  cancel_ = addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  submit_ =
      addActionButton(QStringLiteral("Şifreyi Güncelle"), PlivanButtonType::primary, [this] { submit(); });
  submit_->setDefault(true);
  for (PlivanTextField* field : {current_, new_, repeat_}) {
    connect(field, &PlivanTextField::submitted, this, [this] { submit(); });
  }
}

// Empties the three fields as the dialog goes away, so the typed passwords do not stay in the line
// edits.
ChangePasswordDialog::~ChangePasswordDialog() {
  for (PlivanTextField* field : {current_, new_, repeat_}) field->setText(QString());
}

QString ChangePasswordDialog::errorText() const {
  return error_->isHidden() ? QString() : error_->text();
}

void ChangePasswordDialog::setRunning(bool running) {
  running_ = running;
  spinner_->setVisible(running);
  cancel_->setEnabled(!running);
  submit_->setEnabled(!running);
  for (PlivanTextField* field : {current_, new_, repeat_}) field->setEnabled(!running);
}

QCoro::Task<void> ChangePasswordDialog::submit() {
  // Enter pressed again while a change is in flight would otherwise start a second, overlapping
  // call.
  if (running_) co_return;
  // The dialog can be destroyed while the change is awaited; the guard lets submit return without
  // touching freed members.
  const QPointer<ChangePasswordDialog> self(this);
  setRunning(true);
  // The order is new, repeat, current, as changePassword takes them.
  const auto failure = co_await controller_.changePassword(new_->text(), repeat_->text(), current_->text());
  if (!self) co_return;
  // Inputs are re-enabled before the failure text shows, so the user can correct the fields and
  // try again.
  setRunning(false);
  if (failure) {
    error_->setText(*failure);
    error_->show();
    co_return;
  }
  accept();
}

}  // namespace plivan
