/*
 * Builds the sync dialogs: one showing the key as a QR code and as selectable text with a copy
 * button, one taking a key from another device, and two confirmation dialogs from factory
 * functions. Both dialog classes override done(), through which QDialog's accept() and reject()
 * pass, and clear their widgets there whatever the result. The caller reads the result code,
 * Accepted, Rejected or kCopied, and after the connect dialog was accepted fetches the key with
 * takeKey(), which done() leaves in place.
 */
#include "ui/screens/sync/sync_dialogs.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_text_field.h"
#include "ui/widgets/qr_display.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace plivan {

namespace {

// A two-line field with a hint, as a key is long.
PlivanTextField::Options keyOptions() {
  PlivanTextField::Options options;
  options.hint = QStringLiteral("Eşitleme anahtarı...");
  options.lines = 2;
  return options;
}

}  // namespace

SyncKeyDialog::SyncKeyDialog(const QString& key, QWidget* parent)
    : PlivanDialog(QStringLiteral("Eşitleme Anahtarınız"), QStringLiteral("kilit"), parent),
      qr_(new QrDisplay(key)),
      keyLabel_(new QLabel(key)) {
  setMinimumWidth(480);  // the 43 characters of a key fit on one line
  setMessage(
      QStringLiteral("Bu QR kodu veya altındaki anahtarı diğer cihazınıza girerek eşitlemeyi "
                     "bağlayabilirsiniz."));
  qr_->setAccessibleName(QStringLiteral("Eşitleme anahtarının QR kodu"));
  bodyLayout()->addWidget(qr_, 0, Qt::AlignHCenter);
  keyLabel_->setObjectName(QStringLiteral("syncKeyText"));
  keyLabel_->setFont(AppTheme::monoFont(14));
  keyLabel_->setWordWrap(true);
  keyLabel_->setAlignment(Qt::AlignCenter);
  keyLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  keyLabel_->setAccessibleDescription(QStringLiteral("Eşitleme anahtarı"));
  keyLabel_->setStyleSheet(
      QStringLiteral("QLabel { background: #F4F6F8; border: 1px solid #E3E7EC; border-radius: 8px; "
                     "padding: 10px; color: #1F2933; }"));
  bodyLayout()->addWidget(keyLabel_);
  // Closing with "Kapat" rejects, so the caller can tell it from a copy.
  addButton(QStringLiteral("Kapat"), PlivanButtonType::secondary, QDialog::Rejected);
  addActionButton(
      QStringLiteral("Anahtarı Kopyala"), PlivanButtonType::primary,
      [this] {
        // The clipboard is filled before done() runs, because done() clears the label this text
        // comes from.
        QApplication::clipboard()->setText(keyLabel_->text());
        done(kCopied);
      },
      QStringLiteral("disa-aktar"));
}

// The label and the QR code are emptied before the base class closes, whichever button or key
// closed the dialog.
void SyncKeyDialog::done(int result) {
  keyLabel_->clear();
  qr_->setText(QString());
  PlivanDialog::done(result);
}

SyncConnectDialog::SyncConnectDialog(QWidget* parent)
    : PlivanDialog(QStringLiteral("Başka Cihaza Bağlan"), QStringLiteral("bulut-esitleme"), parent),
      input_(new PlivanTextField(QString(), QString(), keyOptions())) {
  setMinimumWidth(480);
  setMessage(QStringLiteral("Diğer cihazınızdaki eşitleme anahtarını buraya yapıştırın veya girin:"));
  input_->textEdit()->setFont(AppTheme::monoFont(14));
  input_->textEdit()->setAccessibleName(QStringLiteral("Eşitleme anahtarı"));
  // Tab moves on to the buttons; a key never holds a tab.
  input_->textEdit()->setTabChangesFocus(true);
  bodyLayout()->addWidget(input_);
  // Action buttons run their lambda instead of closing the dialog, so "Yapıştır" and "QR Tara"
  // leave it open.
  addActionButton(QStringLiteral("Yapıştır"), PlivanButtonType::secondary, [this] { paste(); });
  addActionButton(QStringLiteral("QR Tara"), PlivanButtonType::secondary, [this] {
    BottomMessage::showWarning(this, QStringLiteral("Bu platformda kamera taraması aktif değil. Anahtarı "
                                                    "metin olarak yapıştırabilirsiniz."));
  });
  addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  // "Bağlan" is an action button, so confirm() decides whether the dialog closes.
  addActionButton(QStringLiteral("Bağlan"), PlivanButtonType::primary, [this] { confirm(); });
  input_->textEdit()->setFocus();
}

void SyncConnectDialog::paste() {
  // A clipboard with only spaces leaves the field as it was.
  const QString text = QApplication::clipboard()->text().trimmed();
  if (!text.isEmpty()) input_->setText(text);
}

void SyncConnectDialog::confirm() {
  // "  abc  " becomes "abc"; "   " gives an error notice and the dialog stays open.
  const QString key = input_->text().trimmed();
  if (key.isEmpty()) {
    BottomMessage::showError(this, QStringLiteral("Lütfen geçerli bir anahtar girin."));
    return;
  }
  // The key is kept before accept(), because done() then clears the field.
  key_ = key;
  accept();
}

// Swapping empties key_, so a second call returns an empty string and the dialog holds the key no
// longer.
QString SyncConnectDialog::takeKey() {
  QString key;
  key.swap(key_);
  return key;
}

void SyncConnectDialog::done(int result) {
  input_->setText(QString());
  PlivanDialog::done(result);
}

PlivanDialog* makeSwitchOnDialog(QWidget* parent) {
  auto* dialog =
      new PlivanDialog(QStringLiteral("Güvenlik ve Anahtar Uyarısı"), QStringLiteral("kilit"), parent);
  dialog->setMessage(
      QStringLiteral("Eşitleme uçtan uca AES-256-GCM ile şifrelenir. Eşitleme anahtarınızı "
                     "kaybederseniz verileriniz sunucudan kurtarılamaz.\n\n"
                     "Eşitlemeyi açmak istiyor musunuz?"));
  // Not dismissible, so only its two buttons close it.
  dialog->setDismissible(false);
  dialog->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  dialog->addButton(QStringLiteral("Anladım ve Aç"), PlivanButtonType::primary, QDialog::Accepted);
  return dialog;
}

PlivanDialog* makeDeleteVaultDialog(QWidget* parent) {
  auto* dialog = new PlivanDialog(QStringLiteral("Sunucudaki Verimi Sil"), QStringLiteral("uyari"), parent);
  // The warning icon takes the theme's error colour, matching the danger button below.
  dialog->setIconColor(AppTheme::error());
  dialog->setMessage(
      QStringLiteral("Sunucudaki tüm şifreli yedekleriniz kalıcı olarak silinecek ve kasa "
                     "kapatılacaktır. Cihazınızdaki yerel veriler silinmez.\n\n"
                     "Bu işlemi onaylıyor musunuz?"));
  dialog->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  dialog->addButton(QStringLiteral("Evet, Sunucudan Sil"), PlivanButtonType::danger, QDialog::Accepted);
  return dialog;
}

}  // namespace plivan
