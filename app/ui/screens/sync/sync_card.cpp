/*
 * Builds the sync settings card and keeps it in step with SyncCardController, which holds the
 * state and does the work. refresh() derives every visibility, enabled state and text from the
 * controller. It runs once at construction and again on each changed signal, so widgets never keep
 * their own idea of the state. Actions that need consent open a dialog through openDialog, which
 * keeps at most one open, and only an accepted result calls into the controller. The controller's
 * notices become bottom messages by kind. The controller starts loading when the program shows the
 * card.
 */
#include "ui/screens/sync/sync_card.h"

#include "ui/screens/sync/sync_dialogs.h"
#include "ui/screens/sync/sync_status_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plivan {

namespace {

// The shared look of the card's texts: wrapping, a body font at 13, and a colour set through a
// style sheet so each label carries its own.
QLabel* wrappedLabel(const QString& text, const QColor& color) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(AppTheme::bodyFont(13));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  return label;
}

PlivanTextField::Options addressOptions() {
  PlivanTextField::Options options;
  options.hint = QStringLiteral("Varsayılan test sunucusu veya kendi VDS adresiniz");
  return options;
}

}  // namespace

// addressField_ takes its first text from controller_.defaultAddress(), which relies on
// controller_ being declared before it, since members are built in declaration order.
SyncCard::SyncCard(SqliteDatabase& database, const Clock& clock, SecureKeyStorage keyStore,
                   SyncUpdateNotifier& notifier, SyncServerAccess access, QWidget* parent)
    : QWidget(parent),
      controller_(database, clock, keyStore, notifier, std::move(access)),
      card_(new PlivanCard(QStringLiteral("Cihazlar Arası Eşitleme"), QStringLiteral("bulut-esitleme"))),
      switch_(new PlivanSwitch()),
      loading_(wrappedLabel(QStringLiteral("Yükleniyor..."), AppTheme::textMuted())),
      description_(wrappedLabel(QStringLiteral("Profillerinizi, malzemelerinizi, yazıcılarınızı ve geçmiş "
                                               "kayıtlarınızı uçtan uca şifreli olarak diğer cihazlarınızla "
                                               "senkronize eder."),
                                AppTheme::textMuted())),
      offView_(new QWidget()),
      offConnectButton_(new PlivanButton(QStringLiteral("Anahtar ile Bağlan"), PlivanButtonType::secondary,
                                         QStringLiteral("ice-aktar"))),
      onView_(new QWidget()),
      glyph_(new SyncStatusGlyph()),
      statusLabel_(wrappedLabel(QString(), AppTheme::text())),
      runButton_(new PlivanButton(QStringLiteral("Şimdi Eşitle"), PlivanButtonType::primary,
                                  QStringLiteral("yenile"))),
      showKeyButton_(new PlivanButton(QStringLiteral("Anahtarı Göster"), PlivanButtonType::secondary,
                                      QStringLiteral("kilit"))),
      connectButton_(new PlivanButton(QStringLiteral("Anahtar ile Bağlan"), PlivanButtonType::secondary,
                                      QStringLiteral("ice-aktar"))),
      addressField_(new PlivanTextField(QStringLiteral("Eşitleme Sunucu Adresi"),
                                        controller_.defaultAddress(), addressOptions())),
      deleteButton_(new QPushButton(QStringLiteral("Sunucudaki Verimi Sil"))) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card_);
  outer->addStretch(1);  // a taller slot than the card needs leaves the space below it
  // With a Maximum vertical policy, the card never grows past its size hint.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  // Records then go to the workshop's own server, not the program's: say so under the title.
  if (controller_.usesOwnServer()) card_->setSubtitle(QStringLiteral("Özel sunucu"));
  switch_->track()->setAccessibleName(QStringLiteral("Cihazlar Arası Eşitleme"));
  card_->setTrailing(switch_);
  card_->addContent(loading_);
  card_->addContent(description_);

  auto* offLayout = new QVBoxLayout(offView_);
  offLayout->setContentsMargins(0, 4, 0, 0);
  offLayout->setSpacing(12);
  auto* lockRow = new QHBoxLayout();
  lockRow->setSpacing(10);
  lockRow->addWidget(new PlivanIcon(QStringLiteral("kilit"), 18, AppTheme::textMuted()), 0, Qt::AlignTop);
  lockRow->addWidget(wrappedLabel(QStringLiteral("Eşitleme kapalıyken verileriniz hiçbir sunucuya "
                                                 "gönderilmez; yalnızca yeni sürüm denetimi yapılır "
                                                 "(Ayarlar'dan kapatılabilir)."),
                                  AppTheme::textMuted()),
                     1);
  offLayout->addLayout(lockRow);
  offLayout->addWidget(offConnectButton_, 0, Qt::AlignLeft);
  card_->addContent(offView_);

  auto* onLayout = new QVBoxLayout(onView_);
  onLayout->setContentsMargins(0, 4, 0, 0);
  onLayout->setSpacing(14);
  auto* statusRow = new QHBoxLayout();
  statusRow->setSpacing(8);
  statusRow->addWidget(glyph_, 0, Qt::AlignTop);
  // At most two lines; the status texts are short, the longest carry a server's message.
  statusLabel_->setMaximumHeight(QFontMetrics(statusLabel_->font()).lineSpacing() * 2 + 2);
  statusLabel_->setObjectName(QStringLiteral("syncStatus"));
  // Read out as its text; the description says what the text is.
  statusLabel_->setAccessibleDescription(QStringLiteral("Eşitleme durumu"));
  statusRow->addWidget(statusLabel_, 1);
  onLayout->addLayout(statusRow);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addWidget(runButton_);
  buttons->addWidget(showKeyButton_);
  buttons->addWidget(connectButton_);
  buttons->addStretch(1);
  onLayout->addLayout(buttons);
  onLayout->addWidget(addressField_);
  deleteButton_->setFlat(true);
  deleteButton_->setCursor(Qt::PointingHandCursor);
  deleteButton_->setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  deleteButton_->setAccessibleName(deleteButton_->text());
  deleteButton_->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 4px; background: transparent; }"
                     "QPushButton:focus { text-decoration: underline; }"
                     "QPushButton:disabled { color: #9AA5B1; }")
          .arg(AppTheme::error().name()));
  onLayout->addWidget(deleteButton_, 0, Qt::AlignRight);
  card_->addContent(onView_);

  // A click and the accessibility toggle action both arrive here; setValue() stays silent.
  connect(switch_, &PlivanSwitch::changed, this, [this](bool on) {
    if (on) {
      // Because setValue() is silent, this does not re-enter the handler. The switch shows on only
      // when refresh() sees the controller enabled.
      switch_->setValue(false);  // stays off until the user agrees to the warning
      askSwitchOn();
    } else {
      // Turning sync off asks for no confirmation.
      controller_.switchOff();
    }
  });
  runButton_->setAction([this] { controller_.run(false); });
  showKeyButton_->setAction([this] { showKey(); });
  connectButton_->setAction([this] { askConnect(); });
  offConnectButton_->setAction([this] { askConnect(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { askDeleteVault(); });
  // Fires on Enter or when focus leaves the field; applyAddress ignores text that did not change.
  connect(addressField_->lineEdit(), &QLineEdit::editingFinished, this, [this] { applyAddress(); });
  connect(&controller_, &SyncCardController::changed, this, &SyncCard::refresh);
  connect(&controller_, &SyncCardController::notice, this, &SyncCard::showNotice);
  refresh();
}

SyncCard::~SyncCard() = default;

void SyncCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring a minimised window. Only a
  // show made by the program asks the controller to load, and it passes along the address
  // currently typed.
  if (!event->spontaneous()) controller_.show(addressField_->text());
}

void SyncCard::refresh() {
  const bool loaded = controller_.isLoaded();
  const bool enabled = controller_.isEnabled();
  const bool working = controller_.isWorking();
  loading_->setVisible(!loaded);
  description_->setVisible(loaded);
  switch_->setVisible(loaded);
  // Setting the value silently means echoing the controller's state never triggers the switch
  // handler or reopens the warning.
  switch_->setValue(enabled);
  switch_->setEnabled(!working);
  offView_->setVisible(loaded && !enabled);
  onView_->setVisible(loaded && enabled);
  glyph_->setStatus(controller_.status());
  statusLabel_->setText(controller_.statusLine());
  runButton_->setBusy(working);
  for (QWidget* action : {static_cast<QWidget*>(showKeyButton_), static_cast<QWidget*>(connectButton_),
                          static_cast<QWidget*>(offConnectButton_), static_cast<QWidget*>(deleteButton_)})
    action->setEnabled(!working);
  // The address is not overwritten while the user is typing in it. It is also kept when the
  // controller has none, so the default stays visible.
  if (!addressField_->lineEdit()->hasFocus() && !controller_.serverAddress().isEmpty())
    addressField_->setText(controller_.serverAddress());
}

void SyncCard::openDialog(PlivanDialog* dialog) {
  // Rejecting the previous dialog keeps only one open; its finished handler sees a rejected result
  // and does nothing.
  if (dialog_) dialog_->reject();
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  // open() returns at once; the result comes back only through finished.
  dialog->open();
}

void SyncCard::showNotice(SyncCardController::NoticeKind kind, const QString& text) {
  switch (kind) {
    case SyncCardController::NoticeKind::success:
      BottomMessage::showSuccess(this, text);
      break;
    case SyncCardController::NoticeKind::warning:
      BottomMessage::showWarning(this, text);
      break;
    case SyncCardController::NoticeKind::error:
      BottomMessage::showError(this, text);
      break;
  }
}

void SyncCard::askSwitchOn() {
  PlivanDialog* dialog = makeSwitchOnDialog(this);
  connect(dialog, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted) controller_.switchOn();
  });
  openDialog(dialog);
}

QCoro::Task<void> SyncCard::showKey() {
  // After the co_await the card may be gone, so self is checked before this is used. No stored key
  // means no dialog.
  const QPointer<SyncCard> self(this);
  const std::optional<QString> key = co_await controller_.storedKey();
  if (!self || !key) co_return;
  auto* dialog = new SyncKeyDialog(*key, this);
  connect(dialog, &QDialog::finished, this, [this](int result) {
    // kCopied is a result of its own; only it brings the success notice.
    if (result == SyncKeyDialog::kCopied)
      BottomMessage::showSuccess(this, QStringLiteral("Eşitleme anahtarı panoya kopyalandı."));
  });
  openDialog(dialog);
}

void SyncCard::askConnect() {
  auto* dialog = new SyncConnectDialog(this);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    // The dialog is still alive while finished is emitted, so the key can be taken from it here.
    if (result == QDialog::Accepted) controller_.connectWithKey(dialog->takeKey());
  });
  openDialog(dialog);
}

void SyncCard::askDeleteVault() {
  PlivanDialog* dialog = makeDeleteVaultDialog(this);
  connect(dialog, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted) controller_.deleteVault();
  });
  openDialog(dialog);
}

void SyncCard::applyAddress() {
  const QString text = addressField_->text();
  // Trimmed text is compared with the stored address, so " x " against "x" counts as unchanged and
  // leaving the field without an edit does nothing.
  if (text.trimmed() == controller_.serverAddress()) return;
  // A refused address puts the stored one back, so the field does not keep showing an address that
  // is not in use.
  if (!controller_.setServerAddress(text)) addressField_->setText(controller_.serverAddress());
}

}  // namespace plivan
