/*
 * Dialog that collects the optional password for a JSON backup and closes as accepted or rejected.
 * The caller reads password() and then calls forgetPassword.
 */
#include "ui/screens/settings/backup_export_dialog.h"

#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace plivan {

// The password field is obscured. Cancel rejects and "Yedeği Kaydet" accepts, both through
// addButton.
BackupExportDialog::BackupExportDialog(QWidget* parent)
    : PlivanDialog(QStringLiteral("JSON Yedek Al"), QStringLiteral("disa-aktar"), parent) {
  setObjectName(QStringLiteral("backupExportDialog"));
  setMessage(
      QStringLiteral("Tüm yazıcılar, malzemeler, donanımlar, sarf parçaları ve dondurulmuş iş kayıtları tek "
                     "bir dosyaya aktarılır.\n"
                     "Parola girerseniz yedek AES-256 ile korunur; geri yüklerken aynı parola zorunlu "
                     "olacaktır."));
  PlivanTextField::Options options;
  options.hint = QStringLiteral("Boş bırakırsanız şifresiz düz JSON oluşturulur");
  options.obscured = true;
  password_ = new PlivanTextField(QStringLiteral("Şifreleme Parolası (İsteğe Bağlı)"), {}, options, this);
  bodyLayout()->addWidget(password_);
  cancel_ = addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  // The save button's accepted result is what the caller checks before writing the backup.
  save_ = addButton(QStringLiteral("Yedeği Kaydet"), PlivanButtonType::primary, QDialog::Accepted,
                    QStringLiteral("kaydet"));
  // Enter in the password field saves, as the default button would.
  connect(password_, &PlivanTextField::submitted, save_, &PlivanButton::click);
  // Focus starts in the password field, so typing and Enter alone save.
  password_->lineEdit()->setFocus();
}

// Returned untrimmed; blank means no protection only once the export trims it.
QString BackupExportDialog::password() const {
  return password_->text();
}

// Overwrites the field with an empty text.
void BackupExportDialog::forgetPassword() {
  password_->setText(QString());
}

}  // namespace plivan
