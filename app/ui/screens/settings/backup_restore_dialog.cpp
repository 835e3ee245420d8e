/*
 * Dialog for restoring a JSON backup: a path field with a Gözat… button that runs an injected file
 * chooser, and a password field. Import goes through tryImport, which accepts only when the
 * trimmed path is not empty. Injecting the chooser lets the dialog run without the system file
 * dialog.
 */
#include "ui/screens/settings/backup_restore_dialog.h"

#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_text_field.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace plivan {

// Opens in the Documents folder when no path is given; otherwise in the folder of the given path.
std::optional<QString> BackupRestoreDialog::systemFileChooser(QWidget* parent, const QString& startPath) {
  // absolutePath is the folder part, so the dialog opens beside the file rather than on it.
  const QString start = startPath.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : QFileInfo(startPath).absolutePath();
  const QString chosen = QFileDialog::getOpenFileName(parent, QStringLiteral("Yedek Dosyası Seç"), start,
                                                      QStringLiteral("JSON yedek dosyası (*.json)"));
  // Cancelling the system dialog yields an empty name, reported as no choice.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

// Built from a starting path and a chooser; an empty chooser disables browsing.
BackupRestoreDialog::BackupRestoreDialog(const QString& path, FileChooser chooser, QWidget* parent)
    : PlivanDialog(QStringLiteral("JSON Yedeği Geri Yükle"), QStringLiteral("ice-aktar"), parent),
      chooser_(std::move(chooser)) {
  setObjectName(QStringLiteral("backupRestoreDialog"));
  setMinimumWidth(480);
  setMessage(QStringLiteral("Daha önce aldığınız yedek dosyasının tam yolunu giriniz:"));

  PlivanTextField::Options pathOptions;
  pathOptions.hint = QStringLiteral("C:\\...\\Plivan_Yedek_xxx.json");
  path_ = new PlivanTextField(QStringLiteral("Dosya Yolu (.json)"), path, pathOptions);
  browse_ =
      new PlivanButton(QStringLiteral("Gözat…"), PlivanButtonType::secondary, QStringLiteral("ice-aktar"));
  browse_->setAccessibleDescription(QStringLiteral("Yedek dosyasını seçmek için dosya seçiciyi açar"));
  // Browsing fills the path field and never closes the dialog.
  browse_->setAction([this] { browse(); });
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(10);
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(browse_, 0, Qt::AlignBottom);
  bodyLayout()->addLayout(pathRow);

  PlivanTextField::Options passwordOptions;
  passwordOptions.hint = QStringLiteral("Şifresiz yedeği açarken boş bırakın");
  passwordOptions.obscured = true;
  password_ = new PlivanTextField(QStringLiteral("Yedek Parolası (Şifreli ise)"), {}, passwordOptions);
  bodyLayout()->addWidget(password_);

  cancel_ = addButton(QStringLiteral("İptal"), PlivanButtonType::secondary, QDialog::Rejected);
  // An action button rather than an accepting one, so the empty-path check in tryImport can keep
  // the dialog open.
  import_ = addActionButton(
      QStringLiteral("İçe Aktar"), PlivanButtonType::primary, [this] { tryImport(); },
      QStringLiteral("ice-aktar"));
  // Default button, so Enter elsewhere in the dialog also tries the import.
  import_->setDefault(true);
  // Enter in either text field tries the import too.
  connect(path_, &PlivanTextField::submitted, this, &BackupRestoreDialog::tryImport);
  connect(password_, &PlivanTextField::submitted, this, &BackupRestoreDialog::tryImport);
  (path.isEmpty() ? path_ : password_)->lineEdit()->setFocus();
}

// Trimmed, so a path of only spaces counts as empty.
QString BackupRestoreDialog::path() const {
  return path_->text().trimmed();
}

QString BackupRestoreDialog::password() const {
  return password_->text();
}

void BackupRestoreDialog::forgetPassword() {
  password_->setText(QString());
}

// With no chooser set, the button does nothing.
void BackupRestoreDialog::browse() {
  if (!chooser_) return;
  // The chooser starts from whatever path is typed now.
  const std::optional<QString> chosen = chooser_(this, path());
  // A cancelled or empty choice leaves the typed path as it was.
  if (!chosen || chosen->isEmpty()) return;
  path_->setText(*chosen);
  // After a file is chosen the password is the only thing left to enter.
  password_->lineEdit()->setFocus();
}

// The single route to accept(), so the dialog never closes as accepted without a path.
void BackupRestoreDialog::tryImport() {
  // Without a path there is nothing to restore: the dialog stays for one.
  if (path().isEmpty()) {
    path_->lineEdit()->setFocus();
    return;
  }
  accept();
}

}  // namespace plivan
