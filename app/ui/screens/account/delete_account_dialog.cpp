/*
 * Builds and runs the modal that deletes the user's account. The dialog body stacks a warning, a
 * hidden error label, an obscured password field, a confirmation checkbox and a spinner, with a
 * cancel button and a danger button that starts submit. refreshButtons keeps the delete button
 * tied to the checkbox and locks every input while running_ is set. submit passes the typed
 * password to the controller's deleteAccount coroutine. On success it accepts the dialog; on
 * failure it shows the returned message and leaves the dialog open for another try.
 */
#include "ui/screens/account/delete_account_dialog.h"

#include "ui/screens/account/account_card_controller.h"
#include "ui/screens/account/busy_spinner.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace plivan {

DeleteAccountDialog::DeleteAccountDialog(AccountCardController& controller, QWidget* parent)
    : PlivanDialog(QStringLiteral("Hesabı Kalıcı Olarak Sil"), QStringLiteral("uyari"), parent),
      controller_(controller),
      error_(new QLabel()),
      confirm_(new QCheckBox(
          QStringLiteral("Hesabımın ve sunucu verilerimin kalıcı olarak silinmesini onaylıyorum."))),
      spinner_(new BusySpinner(22)) {
  setIconColor(AppTheme::error());
  auto* warning =
      new QLabel(QStringLiteral("DİKKAT: Bu işlem geri alınamaz!\n\nSunucudaki hesabınız, tüm "
                                "oturumlarınız ve sunucuda saklanan şifreli eşitleme kasanız "
                                "kalıcı olarak silinecektir."));
  warning->setWordWrap(true);
  warning->setStyleSheet(
      QStringLiteral("background: #FEF2F2; border: 1px solid #FCA5A5; border-radius: 8px; "
                     "color: #991B1B; padding: 10px;"));
  bodyLayout()->addWidget(warning);
  error_->setObjectName(QStringLiteral("accountDialogError"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #DC2626; font-weight: 600;"));
  error_->hide();
  bodyLayout()->addWidget(error_);
  PlivanTextField::Options options;
  options.obscured = true;
  password_ = new PlivanTextField(QStringLiteral("Onay için Şifrenizi Girin"), QString(), options);
  password_->lineEdit()->setAccessibleDescription(QStringLiteral("Şifre alanı"));
  bodyLayout()->addWidget(password_);
  confirm_->setChecked(false);
  bodyLayout()->addWidget(confirm_);
  bodyLayout()->addWidget(spinner_, 0, Qt::AlignHCenter);
  spinner_->hide();
  // Cancel closes the dialog directly with Rejected. The delete button only calls submit, so the
  // dialog stays open until the controller answers.
  cancel_ = addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  delete_ =
      addActionButton(QStringLiteral("Hesabı ve Kasayı Sil"), PlivanButtonType::danger, [this] { submit(); });
  // Ticking or unticking the box re-runs refreshButtons. The call right after it starts the delete
  // button disabled, because the box begins unchecked.
  connect(confirm_, &QCheckBox::toggled, this, &DeleteAccountDialog::refreshButtons);
  refreshButtons();
}

DeleteAccountDialog::~DeleteAccountDialog() {
  // Empties the password field as the dialog is destroyed, so the typed text is not left in the
  // widget.
  password_->setText(QString());
}

QString DeleteAccountDialog::errorText() const {
  // The label is only shown after a failure, so this stays empty until the first failed attempt.
  return error_->isHidden() ? QString() : error_->text();
}

void DeleteAccountDialog::refreshButtons() {
  cancel_->setEnabled(!running_);
  delete_->setEnabled(confirm_->isChecked() && !running_);
  password_->setEnabled(!running_);
  confirm_->setEnabled(!running_);
  spinner_->setVisible(running_);
}

QCoro::Task<void> DeleteAccountDialog::submit() {
  // submit is public and can be called without the button, so it repeats the button's rules. A
  // second call while a request is in flight, or a call with the box unchecked, does nothing.
  if (running_ || !confirm_->isChecked()) co_return;
  // The dialog can be destroyed while deleteAccount is pending. The QPointer becomes null in that
  // case, and touching any member afterwards would reach freed widgets.
  const QPointer<DeleteAccountDialog> self(this);
  running_ = true;
  refreshButtons();
  // An empty optional means the deletion succeeded; otherwise it holds the message to show.
  const auto failure = co_await controller_.deleteAccount(password_->text());
  if (!self) co_return;
  running_ = false;
  refreshButtons();
  if (failure) {
    error_->setText(*failure);
    error_->show();
    co_return;
  }
  // Reached only when no failure came back, so the dialog closes as accepted.
  accept();
}

}  // namespace plivan
