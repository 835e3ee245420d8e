/*
 * Shows the account and membership states that AccountCardController holds, as one card with a
 * busy row, an error banner, a success banner and a column of pages. build() creates every page
 * once, all hidden. Their buttons and text fields forward actions and typed text to the
 * controller. Each time the controller emits changed, refresh() picks the one visible page from
 * the controller's loaded state, session and mode, then pushes texts, banners, step choices and
 * visibility back into the widgets. Text is bound both ways: edits reach the controller through
 * setText, and refresh writes the controller's value back only where it differs. Confirmation
 * dialogs are opened window-modal through keepDialog, except the escrow question, which is awaited
 * as a coroutine.
 */
#include "ui/screens/account/account_card.h"

#include "core/account/account_manager.h"
#include "ui/screens/account/busy_spinner.h"
#include "ui/screens/account/change_password_dialog.h"
#include "ui/screens/account/delete_account_dialog.h"
#include "ui/screens/account/password_strength_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_dialog.h"
#include "ui/widgets/plivan_icon.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace plivan {

namespace {

// Shared escrow explanation: shown under the registration page with one extra sentence, and on its
// own under the escrow row of the signed-in page.
const QString kExplainEscrow = QStringLiteral(
    "Şifrenizi unutursanız verilerinizi geri alabilmeniz için veri anahtarınızın şifreli bir kopyası "
    "sunucuda "
    "saklanır.");

// Word-wrapped body-font label, 14 pt normal by default; called with empty text for labels that
// refresh fills later.
QLabel* textLine(const QString& text, int size = 14, QFont::Weight weight = QFont::Normal) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(AppTheme::bodyFont(size, weight));
  return label;
}

// A 13 pt textLine tinted with the theme's muted colour through a stylesheet.
QLabel* mutedLine(const QString& text) {
  QLabel* label = textLine(text, 13);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  return label;
}

// Besides the bold title font, the heading's accessible name is set to its own text.
QLabel* heading(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(AppTheme::titleFont(18, QFont::Bold));
  label->setAccessibleName(text);
  return label;
}

// A tinted box with a bold title line and a text.
QLabel* noteBox(const QString& title, const QString& text, const QString& background, const QString& border,
                const QString& color) {
  // With an empty title the box holds the plain text alone and stays Qt::PlainText. The error and
  // success banners are built this way, so text set later by refresh is shown literally and is not
  // parsed as HTML. With a title, the title is bolded above the text as rich text, which is why
  // resetKnownKeyText_ can later take markup.
  auto* box = new QLabel(title.isEmpty() ? text : QStringLiteral("<b>%1</b><br>%2").arg(title, text));
  box->setWordWrap(true);
  box->setTextFormat(title.isEmpty() ? Qt::PlainText : Qt::RichText);
  box->setStyleSheet(
      QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; color: %3; "
                     "padding: 10px; font-size: 13px; }")
          .arg(background, border, color));
  // The accessible name joins title and text with a colon; refresh overwrites it for both banners
  // each time their text changes.
  box->setAccessibleName(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
  return box;
}

// Flat, underlined, primary-coloured push button used as an inline link ("Şifremi Unuttum", the
// details toggle).
QPushButton* linkButton(const QString& text) {
  auto* button = new QPushButton(text);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-decoration: underline; "
                                       "font-weight: 600; padding: 2px; text-align: left; }")
                            .arg(AppTheme::primary().name()));
  return button;
}

PlivanButton* smallButton(const QString& text, PlivanButtonType type = PlivanButtonType::secondary) {
  return new PlivanButton(text, type);
}

// Horizontal holder with no margins; the trailing stretch pushes the widgets to the left unless
// stretchAtEnd is false.
QWidget* row(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = true) {
  auto* holder = new QWidget();
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  if (stretchAtEnd) layout->addStretch(1);
  return holder;
}

// Installs a vertical layout on the given widget and returns that same widget, so later code can
// reach the layout through layoutOf.
QWidget* column(QWidget* parentPage) {
  auto* layout = new QVBoxLayout(parentPage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  return parentPage;
}

// The static_cast is only valid for widgets whose layout was installed by column(); every page and
// reset step here is built that way.
QVBoxLayout* layoutOf(QWidget* page) {
  return static_cast<QVBoxLayout*>(page->layout());
}

}  // namespace

AccountCard::AccountCard(AccountManager& manager, SyncUpdateNotifier& notifier, const Clock& clock,
                         QWidget* parent)
    : PlivanCard(QStringLiteral("Hesap ve Üyelik"), QStringLiteral("hesap"), QString(), parent),
      controller_(manager, notifier, clock) {
  // The account then lives on the workshop's own server, not the program's: say so under the title.
  if (manager.usesOwnServer()) setSubtitle(QStringLiteral("Özel sunucu"));
  // build() has to run before the connections and the first refresh, because refresh dereferences
  // every widget pointer that build creates.
  build();
  connect(&controller_, &AccountCardController::changed, this, &AccountCard::refresh);
  connect(&controller_, &AccountCardController::notice, this,
          [this](const QString& text) { BottomMessage::showSuccess(this, text); });
  // Lets the controller ask the user about key escrow and co_await the answer from the askEscrow
  // dialog.
  controller_.setEscrowQuestion([this] { return askEscrow(); });
  // One refresh runs before controller_.setUp(), so the card already matches the controller's
  // initial state, for instance the loading page while isLoaded() is false.
  refresh();
  controller_.setUp();
}

void AccountCard::build() {
  // Spinner and label in one row at the top of the card; refresh shows the row only while the
  // controller reports busy.
  busyRow_ = new QWidget();
  auto* busyLayout = new QHBoxLayout(busyRow_);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  busyLayout->setSpacing(10);
  busySpinner_ = new BusySpinner(18);
  busyLabel_ = textLine(QString(), 13, QFont::DemiBold);
  busyLayout->addWidget(busySpinner_);
  busyLayout->addWidget(busyLabel_, 1);
  addContent(busyRow_);

  // Both banners start empty. refresh fills them and hides each one whenever its text is empty.
  errorBanner_ = noteBox(QString(), QString(), QStringLiteral("#FEF2F2"), QStringLiteral("#FCA5A5"),
                         AppTheme::error().name());
  errorBanner_->setObjectName(QStringLiteral("accountError"));
  successBanner_ = noteBox(QString(), QString(), QStringLiteral("#F0FDF4"), QStringLiteral("#86EFAC"),
                           AppTheme::success().name());
  successBanner_->setObjectName(QStringLiteral("accountSuccess"));
  addContent(errorBanner_);
  addContent(successBanner_);

  pageColumn_ = new QWidget();
  auto* pagesLayout = new QVBoxLayout(pageColumn_);
  pagesLayout->setContentsMargins(0, 0, 0, 0);
  auto* loading = new QLabel(QStringLiteral("Yükleniyor..."));
  // The order here must match View: refresh shows pages_[i] only when i equals
  // static_cast<int>(view_). So loading is index 0, signedOut 1, login 2, and so on up to signedIn
  // 7. Reordering either list puts the wrong page on screen.
  pages_ = {loading,
            buildSignedOut(),
            buildLogin(),
            buildRegistration(),
            buildVerifyEmail(),
            buildForgotPassword(),
            buildRecovery(),
            buildSignedIn()};
  // Every page starts hidden; the first refresh reveals exactly one.
  for (QWidget* page : pages_) {
    pagesLayout->addWidget(page);
    page->hide();
  }
  addContent(pageColumn_);
}

// Each edit is pushed to the controller under `input`, and the field is recorded in fields_ so
// refresh can write the controller's text back. Several fields share one input. The email input
// appears on the login page, the registration page and reset step 1, so after a refresh all of
// them show the same text.
PlivanTextField* AccountCard::boundField(AccountInput input, const QString& label, bool password) {
  PlivanTextField::Options options;
  options.obscured = password;
  auto* field = new PlivanTextField(label, QString(), options);
  if (password) field->lineEdit()->setAccessibleDescription(QStringLiteral("Şifre alanı"));
  connect(field, &PlivanTextField::changed, this,
          [this, input](const QString& text) { controller_.setText(input, text); });
  fields_.append({input, field});
  return field;
}

// Turning the switch on unobscures its field. Every switch is recorded so refresh can turn them
// all off again when the mode changes.
PlivanSwitch* AccountCard::visibilitySwitch(PlivanTextField* field) {
  auto* toggle = new PlivanSwitch(QStringLiteral("Şifreyi göster"));
  connect(toggle, &PlivanSwitch::changed, field, [field](bool visible) { field->setObscured(!visible); });
  visibilitySwitches_.append(toggle);
  return toggle;
}

// Six-digit code entry. The maximum length and the validator together accept only 0 to 6 ASCII
// digits, so "12a" is refused while an empty field stays allowed. The regular expression is
// static, built once and shared by every code field.
PlivanTextField* AccountCard::codeField(AccountInput input, const QString& label) {
  PlivanTextField::Options options;
  options.hint = QStringLiteral("123456");
  options.numeric = true;
  auto* field = new PlivanTextField(label, QString(), options);
  QLineEdit* edit = field->lineEdit();
  edit->setMaxLength(6);
  edit->setAlignment(Qt::AlignCenter);
  static const QRegularExpression kDigits(QStringLiteral("[0-9]{0,6}"));
  edit->setValidator(new QRegularExpressionValidator(kDigits, edit));
  connect(field, &PlivanTextField::changed, this,
          [this, input](const QString& text) { controller_.setText(input, text); });
  fields_.append({input, field});
  return field;
}

// Entry page without a session: the two buttons switch the controller into registration or login
// mode.
QWidget* AccountCard::buildSignedOut() {
  QWidget* page = column(new QWidget());
  layoutOf(page)->addWidget(
      textLine(QStringLiteral("Hesap isteğe bağlıdır, uygulama hesapsız da çalışır."), 14, QFont::DemiBold));
  layoutOf(page)->addWidget(
      mutedLine(QStringLiteral("Hesap oluşturarak eşitleme kasanızı e-posta ve şifrenize bağlayabilir, "
                               "anahtar taşımak zorunda kalmadan "
                               "diğer cihazlarınızdan verilerinize kolayca ulaşabilirsiniz.")));
  auto* signUp = smallButton(QStringLiteral("Üye Ol"), PlivanButtonType::primary);
  auto* login = smallButton(QStringLiteral("Giriş Yap"));
  signUp->setAction([this] { controller_.openRegistration(); });
  login->setAction([this] { controller_.openLogin(); });
  layoutOf(page)->addWidget(row({signUp, login}));
  return page;
}

QWidget* AccountCard::buildLogin() {
  QWidget* page = column(new QWidget());
  auto* back = smallButton(QStringLiteral("Geri"));
  back->setAction([this] { controller_.backToOverview(); });
  layoutOf(page)->addWidget(row({back}));
  layoutOf(page)->addWidget(heading(QStringLiteral("Hesabınıza Giriş Yapın")));
  // Login email and password are bound to the same inputs as the registration and reset pages.
  PlivanTextField* email = boundField(AccountInput::email, QStringLiteral("E-posta Adresi"));
  PlivanTextField* password = boundField(AccountInput::password, QStringLiteral("Şifre"), true);
  layoutOf(page)->addWidget(email);
  layoutOf(page)->addWidget(password);
  layoutOf(page)->addWidget(visibilitySwitch(password));
  auto* forgot = linkButton(QStringLiteral("Şifremi Unuttum"));
  connect(forgot, &QPushButton::clicked, this, [this] { controller_.openForgotPassword(); });
  layoutOf(page)->addWidget(forgot, 0, Qt::AlignLeft);
  auto* submit = smallButton(QStringLiteral("Giriş Yap"), PlivanButtonType::primary);
  submit->setFullWidth(true);
  submit->setAction([this] { controller_.submitLogin(); });
  // Pressing Enter in the password field submits the login, just like the button.
  connect(password, &PlivanTextField::submitted, this, [this] { controller_.submitLogin(); });
  layoutOf(page)->addWidget(submit);
  return page;
}

QWidget* AccountCard::buildRegistration() {
  QWidget* page = column(new QWidget());
  auto* back = smallButton(QStringLiteral("Geri"));
  back->setAction([this] { controller_.backToOverview(); });
  layoutOf(page)->addWidget(row({back}));
  layoutOf(page)->addWidget(heading(QStringLiteral("Yeni Hesap Oluştur")));
  // Shown by refresh only when the device already holds a vault key, telling the user that
  // existing data will be linked to the new account.
  registrationNote_ =
      noteBox(QString(),
              QStringLiteral("Mevcut eşitleme anahtarın hesabına bağlanacak; var olan verileriniz "
                             "korunur ve hesabınızla eşitlenir."),
              QStringLiteral("#EFF6FF"), QStringLiteral("#93C5FD"), QStringLiteral("#1D4ED8"));
  layoutOf(page)->addWidget(registrationNote_);
  PlivanTextField* email = boundField(AccountInput::email, QStringLiteral("E-posta Adresi"));
  email->setHint(QStringLiteral("ornek@atolye.com"));
  PlivanTextField* password =
      boundField(AccountInput::password, QStringLiteral("Şifre (En az 10 karakter)"), true);
  // The strength bar follows the password field's changed signal directly, so it updates while
  // typing. refresh also sets it from the controller's text.
  registrationStrength_ = new PasswordStrengthBar();
  connect(password, &PlivanTextField::changed, registrationStrength_, &PasswordStrengthBar::setPassword);
  PlivanTextField* repeat = boundField(AccountInput::passwordRepeat, QStringLiteral("Şifre Tekrarı"), true);
  layoutOf(page)->addWidget(email);
  layoutOf(page)->addWidget(password);
  layoutOf(page)->addWidget(visibilitySwitch(password));
  layoutOf(page)->addWidget(registrationStrength_);
  layoutOf(page)->addWidget(repeat);
  layoutOf(page)->addWidget(visibilitySwitch(repeat));
  auto* submit = smallButton(QStringLiteral("Kayıt Ol"), PlivanButtonType::primary);
  submit->setFullWidth(true);
  submit->setAction([this] { controller_.submitRegistration(); });
  // Enter in the repeat field submits the registration, as the "Kayıt Ol" button does.
  connect(repeat, &PlivanTextField::submitted, this, [this] { controller_.submitRegistration(); });
  layoutOf(page)->addWidget(submit);
  layoutOf(page)->addWidget(
      mutedLine(kExplainEscrow + QStringLiteral(" İsterseniz Hesap sekmesinden silebilirsiniz.")));
  return page;
}

QWidget* AccountCard::buildVerifyEmail() {
  QWidget* page = column(new QWidget());
  // Both "Sonra" at the top right and "Sonra Doğrula" in the button row return to the overview
  // without verifying.
  auto* later = smallButton(QStringLiteral("Sonra"));
  later->setAction([this] { controller_.backToOverview(); });
  auto* top = new QWidget();
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(heading(QStringLiteral("E-posta Doğrulama")), 1);
  topLayout->addWidget(later, 0, Qt::AlignRight | Qt::AlignTop);
  layoutOf(page)->addWidget(top);
  // Left empty here; refresh puts the target address into this sentence.
  verifyNote_ = mutedLine(QString());
  layoutOf(page)->addWidget(verifyNote_);
  PlivanTextField* code = codeField(AccountInput::emailCode, QStringLiteral("6 Haneli Doğrulama Kodu"));
  connect(code, &PlivanTextField::submitted, this, [this] { controller_.submitEmailCode(); });
  layoutOf(page)->addWidget(code);
  auto* submit = smallButton(QStringLiteral("Kodu Doğrula"), PlivanButtonType::primary);
  submit->setAction([this] { controller_.submitEmailCode(); });
  auto* resend = smallButton(QStringLiteral("Kodu Tekrar Gönder"));
  resend->setAction([this] { controller_.resendEmailCode(); });
  // Resend buttons are collected so refresh can set their label and enabled state from the
  // controller's resendLabel() and canResend().
  resendButtons_.append(resend);
  auto* laterVerify = smallButton(QStringLiteral("Sonra Doğrula"));
  laterVerify->setAction([this] { controller_.backToOverview(); });
  layoutOf(page)->addWidget(row({submit, resend, laterVerify}));
  return page;
}

QWidget* AccountCard::buildForgotPassword() {
  // Three stacked step widgets; refreshForgotPassword shows only the one matching the controller's
  // 1-based resetStep(). Every step's back button calls resetBack.
  QWidget* page = column(new QWidget());

  QWidget* step1 = column(new QWidget());
  auto* back1 = smallButton(QStringLiteral("Geri"));
  back1->setAction([this] { controller_.resetBack(); });
  layoutOf(step1)->addWidget(row({back1}));
  layoutOf(step1)->addWidget(heading(QStringLiteral("Şifremi Unuttum (Adım 1 / 3)")));
  layoutOf(step1)->addWidget(
      mutedLine(QStringLiteral("Şifrenizi sıfırlamak için hesabınıza kayıtlı e-posta adresinizi girin.")));
  PlivanTextField* email = boundField(AccountInput::email, QStringLiteral("E-posta Adresi"));
  // Enter in the email field requests the reset code, the same call as the send button.
  connect(email, &PlivanTextField::submitted, this, [this] { controller_.requestResetCode(); });
  layoutOf(step1)->addWidget(email);
  auto* send = smallButton(QStringLiteral("Doğrulama Kodu Gönder"), PlivanButtonType::primary);
  send->setFullWidth(true);
  send->setAction([this] { controller_.requestResetCode(); });
  layoutOf(step1)->addWidget(send);

  QWidget* step2 = column(new QWidget());
  auto* back2 = smallButton(QStringLiteral("Geri"));
  back2->setAction([this] { controller_.resetBack(); });
  layoutOf(step2)->addWidget(row({back2}));
  layoutOf(step2)->addWidget(heading(QStringLiteral("Şifre Sıfırlama (Adım 2 / 3)")));
  resetStep2Note_ = mutedLine(QString());
  layoutOf(step2)->addWidget(resetStep2Note_);
  PlivanTextField* code = codeField(AccountInput::resetCode, QStringLiteral("6 Haneli Sıfırlama Kodu"));
  connect(code, &PlivanTextField::submitted, this, [this] { controller_.submitResetCode(); });
  layoutOf(step2)->addWidget(code);
  auto* verify = smallButton(QStringLiteral("Kodu Doğrula"), PlivanButtonType::primary);
  verify->setAction([this] { controller_.submitResetCode(); });
  auto* resend = smallButton(QStringLiteral("Kodu Tekrar Gönder"));
  // On step 2, resend goes through requestResetCode, the same call the step 1 send button uses.
  resend->setAction([this] { controller_.requestResetCode(); });
  resendButtons_.append(resend);
  layoutOf(step2)->addWidget(row({verify, resend}));

  QWidget* step3 = column(new QWidget());
  auto* back3 = smallButton(QStringLiteral("Geri"));
  back3->setAction([this] { controller_.resetBack(); });
  layoutOf(step3)->addWidget(row({back3}));
  layoutOf(step3)->addWidget(heading(QStringLiteral("Yeni Şifre Belirleyin (Adım 3 / 3)")));
  // Step 3 reuses the password and passwordRepeat inputs, so they hold the same text as the
  // registration fields.
  PlivanTextField* password =
      boundField(AccountInput::password, QStringLiteral("Yeni Şifre (En az 10 karakter)"), true);
  resetStrength_ = new PasswordStrengthBar();
  connect(password, &PlivanTextField::changed, resetStrength_, &PasswordStrengthBar::setPassword);
  PlivanTextField* repeat =
      boundField(AccountInput::passwordRepeat, QStringLiteral("Yeni Şifre Tekrar"), true);
  layoutOf(step3)->addWidget(password);
  layoutOf(step3)->addWidget(visibilitySwitch(password));
  layoutOf(step3)->addWidget(resetStrength_);
  layoutOf(step3)->addWidget(repeat);
  layoutOf(step3)->addWidget(visibilitySwitch(repeat));

  // Shown when the device or the server holds a usable key; the source-choice box below is then
  // hidden.
  resetKnownKeyBox_ = new QWidget();
  auto* knownLayout = new QVBoxLayout(resetKnownKeyBox_);
  knownLayout->setContentsMargins(0, 0, 0, 0);
  resetKnownKeyText_ =
      noteBox(QStringLiteral("Verileriniz geri getirilecek"), QString(), QStringLiteral("#F0FDF4"),
              QStringLiteral("#86EFAC"), QStringLiteral("#166534"));
  knownLayout->addWidget(resetKnownKeyText_);
  layoutOf(step3)->addWidget(resetKnownKeyBox_);

  // Shown only when no key is known: the user chooses between the 24 recovery words and a new
  // empty vault.
  resetChoiceBox_ = new QFrame();
  resetChoiceBox_->setObjectName(QStringLiteral("resetChoiceBox"));
  resetChoiceBox_->setStyleSheet(
      QStringLiteral("QFrame#resetChoiceBox { border: 1px solid %1; border-radius: 8px; "
                     "background: #FAFBFC; }")
          .arg(AppTheme::border().name()));
  auto* choiceLayout = new QVBoxLayout(resetChoiceBox_);
  choiceLayout->setContentsMargins(12, 12, 12, 12);
  choiceLayout->setSpacing(10);
  choiceLayout->addWidget(textLine(QStringLiteral("Kasa Anahtarı Kaynağı Seçimi"), 14, QFont::Bold));
  choiceLayout->addWidget(mutedLine(QStringLiteral(
      "Bu cihazda kayıtlı veri anahtarı bulunamadı. Şifreli verilerinizi nasıl kurtaracağınızı seçin:")));
  const QString choiceStyle =
      QStringLiteral(
          "QPushButton { text-align: left; padding: 10px; border: 1px solid %1; border-radius: 8px; "
          "background: white; "
          "color: %3; } QPushButton:checked { border: 2px solid %2; background: #E6F4F1; }")
          .arg(AppTheme::border().name(), AppTheme::primary().name(), AppTheme::text().name());
  resetWordsChoice_ = new QPushButton(QStringLiteral(
      "24 kelimem var\nYedek kurtarma kelimeleriniz ile kasanız çözülür ve yeni şifrenizle korunur."));
  resetWordsChoice_->setAccessibleName(QStringLiteral("24 kelimem var"));
  resetNewVaultChoice_ =
      new QPushButton(QStringLiteral("Kelimelerim yok\nYeni boş kasa açılarak şifreniz sıfırlanır."));
  resetNewVaultChoice_->setAccessibleName(QStringLiteral("Kelimelerim yok"));
  // Checkable and auto-exclusive within the same parent, so checking one choice unchecks the
  // other. Clicks report the choice to the controller, and refreshForgotPassword sets both checked
  // states back from it.
  for (QPushButton* choice : {resetWordsChoice_, resetNewVaultChoice_}) {
    choice->setCheckable(true);
    choice->setAutoExclusive(true);
    choice->setStyleSheet(choiceStyle);
    choiceLayout->addWidget(choice);
  }
  connect(resetWordsChoice_, &QPushButton::clicked, this,
          [this] { controller_.setResetUsesRecoveryWords(true); });
  connect(resetNewVaultChoice_, &QPushButton::clicked, this,
          [this] { controller_.setResetUsesRecoveryWords(false); });

  // Recovery-words entry, visible only while the words option is chosen.
  resetWordsArea_ = new QWidget();
  auto* wordsLayout = new QHBoxLayout(resetWordsArea_);
  wordsLayout->setContentsMargins(0, 0, 0, 0);
  PlivanTextField::Options wordsOptions;
  wordsOptions.lines = 3;
  wordsOptions.hint = QStringLiteral("kelime1 kelime2 kelime3 ... kelime24");
  auto* words =
      new PlivanTextField(QStringLiteral("24 Kelimelik Kurtarma Anahtarı"), QString(), wordsOptions);
  // The multi-line words field is bound by hand, since boundField has no multi-line option. It is
  // still recorded in fields_ so refresh writes the controller's text back into it.
  connect(words, &PlivanTextField::changed, this,
          [this](const QString& text) { controller_.setText(AccountInput::recoveryWords, text); });
  fields_.append({AccountInput::recoveryWords, words});
  wordsLayout->addWidget(words, 1);
  auto* paste = new QToolButton();
  paste->setIcon(PlivanIcon::icon(QStringLiteral("ice-aktar"), 18, AppTheme::primary()));
  paste->setToolTip(QStringLiteral("Panodan Yapıştır"));
  paste->setAccessibleName(QStringLiteral("Panodan Yapıştır"));
  paste->setFixedSize(40, 40);
  // The trimmed clipboard text goes straight to the controller. The explicit refresh then copies
  // it into the words field, which is never set directly here.
  connect(paste, &QToolButton::clicked, this, [this] {
    const QString text = QApplication::clipboard()->text().trimmed();
    controller_.setText(AccountInput::recoveryWords, text);
    refresh();
  });
  wordsLayout->addWidget(paste, 0, Qt::AlignBottom);
  choiceLayout->addWidget(resetWordsArea_);

  // Empty-vault option: a warning plus a confirmation checkbox, visible only while the words
  // option is not chosen.
  resetNewVaultArea_ = new QWidget();
  auto* newVaultLayout = new QVBoxLayout(resetNewVaultArea_);
  newVaultLayout->setContentsMargins(0, 0, 0, 0);
  newVaultLayout->addWidget(
      noteBox(QStringLiteral("ÖNEMLİ BİLGİLENDİRME"),
              QStringLiteral("Eski verileriniz silinmez, sunucuda kenarda saklanır; ancak yeni "
                             "kasa boş başlar."),
              QStringLiteral("#FEF2F2"), QStringLiteral("#FCA5A5"), QStringLiteral("#991B1B")));
  resetConfirmBox_ = new QCheckBox(
      QStringLiteral("Eski verilerimin sunucuda saklanmasını ve yeni boş kasa açılmasını onaylıyorum."));
  // The tick is pushed to the controller; refreshForgotPassword writes the controller's value back
  // onto the box.
  connect(resetConfirmBox_, &QCheckBox::toggled, this,
          [this](bool ticked) { controller_.setResetEmptyVaultConfirmed(ticked); });
  newVaultLayout->addWidget(resetConfirmBox_);
  choiceLayout->addWidget(resetNewVaultArea_);
  layoutOf(step3)->addWidget(resetChoiceBox_);

  auto* complete = smallButton(QStringLiteral("Şifreyi Değiştir ve Tamamla"), PlivanButtonType::primary);
  complete->setFullWidth(true);
  complete->setAction([this] { controller_.completeReset(); });
  layoutOf(step3)->addWidget(complete);

  // resetSteps_[i] is shown when i + 1 equals resetStep(); for example step 2 (i = 1) appears when
  // resetStep() returns 2.
  resetSteps_ = {step1, step2, step3};
  for (QWidget* step : resetSteps_) layoutOf(page)->addWidget(step);
  return page;
}

// The recovery phrase page: refreshRecovery fills the tiles, and the close button appears only
// after the written-down box is ticked.
QWidget* AccountCard::buildRecovery() {
  QWidget* page = column(new QWidget());
  layoutOf(page)->addWidget(heading(QStringLiteral("Kurtarma Anahtarınızı Güvenle Saklayın")));
  layoutOf(page)->addWidget(noteBox(
      QString(),
      QStringLiteral(
          "ÖNEMLİ: Şifrenizi unutursanız verilerinize bu 24 kelimelik anahtar ile ulaşabilirsiniz. Bu "
          "pencere kapandıktan sonra kelimeler bir daha gösterilmeyecektir. Kelimeleri sırasıyla güvenli "
          "bir yere kaydediniz."),
      QStringLiteral("#FFFBEB"), QStringLiteral("#FCD34D"), QStringLiteral("#92400E")));
  auto* grid = new QWidget();
  auto* gridLayout = new QGridLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(8);
  constexpr int kColumns = 4;
  // Twenty-four tiles in four columns give six rows. Tile i sits at row i / 4, column i % 4, so
  // the tenth word (i = 9) lands at row 2, column 1.
  for (int i = 0; i < 24; ++i) {
    auto* tile = new QLabel();
    tile->setFont(AppTheme::monoFont(13));
    tile->setStyleSheet(
        QStringLiteral("QLabel { background: #F4F6F8; border: 1px solid %1; border-radius: 6px; "
                       "padding: 6px 8px; }")
            .arg(AppTheme::border().name()));
    tile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gridLayout->addWidget(tile, i / kColumns, i % kColumns);
    phraseTiles_.append(tile);
  }
  layoutOf(page)->addWidget(grid);
  auto* copy = smallButton(QStringLiteral("24 Kelimeyi Panoya Kopyala"));
  copy->setAction([this] { controller_.copyPhrase(); });
  layoutOf(page)->addWidget(row({copy}));
  // Ticking reports to the controller; refreshRecovery shows the close button only while the
  // controller says the phrase is written down.
  writtenDownBox_ =
      new QCheckBox(QStringLiteral("24 kelimelik kurtarma anahtarımı güvenli bir yere yazdım ve sakladım."));
  connect(writtenDownBox_, &QCheckBox::toggled, this,
          [this](bool ticked) { controller_.setPhraseWrittenDown(ticked); });
  layoutOf(page)->addWidget(writtenDownBox_);
  closePhraseButton_ = smallButton(QStringLiteral("Yazdım ve Sakladım (Kapat)"), PlivanButtonType::primary);
  closePhraseButton_->setFullWidth(true);
  closePhraseButton_->setAction([this] { controller_.closeRecoveryPhrase(); });
  layoutOf(page)->addWidget(closePhraseButton_);
  return page;
}

QWidget* AccountCard::buildSignedIn() {
  QWidget* page = column(new QWidget());
  accountEmail_ = textLine(QString(), 15, QFont::Bold);
  accountEmail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layoutOf(page)->addWidget(
      row({new PlivanIcon(QStringLiteral("hesap"), 20, AppTheme::primary()), accountEmail_}));

  emailStatus_ = textLine(QString(), 14, QFont::DemiBold);
  // Visible, together with the hint below, only while the profile's email is not verified.
  verifyButton_ = smallButton(QStringLiteral("Doğrula"));
  verifyButton_->setAction([this] { controller_.startEmailVerification(); });
  layoutOf(page)->addWidget(row({textLine(QStringLiteral("E-posta Durumu:")), emailStatus_, verifyButton_}));
  verifyHint_ = mutedLine(QStringLiteral("Şifre sıfırlama için e-postanızın doğrulanması gerekir."));
  layoutOf(page)->addWidget(verifyHint_);

  escrowStatus_ = textLine(QString(), 14, QFont::DemiBold);
  // Kept on one line so it sits beside its button.
  escrowStatus_->setWordWrap(false);  // one line beside its button
  // refreshSignedIn shows exactly one of these two buttons, depending on whether the profile has
  // an escrow copy. Deletion first goes through a confirmation dialog.
  escrowEnableButton_ = smallButton(QStringLiteral("Etkinleştir"));
  escrowEnableButton_->setAction([this] { controller_.enableEscrow(); });
  escrowDeleteButton_ = smallButton(QStringLiteral("Sunucudan sil"));
  escrowDeleteButton_->setAction([this] { confirmEscrowDeletion(); });
  layoutOf(page)->addWidget(row({escrowStatus_, escrowEnableButton_, escrowDeleteButton_}));
  layoutOf(page)->addWidget(mutedLine(kExplainEscrow));

  // Fixed text "Oluşturuldu", shown in place of the create button once the controller reports a
  // recovery phrase was created.
  recoveryStatus_ = textLine(QStringLiteral("Oluşturuldu"), 14, QFont::DemiBold);
  recoveryButton_ = smallButton(QStringLiteral("24 Kelimelik Kurtarma Anahtarı Oluştur"));
  recoveryButton_->setAction([this] { controller_.createRecoveryPhrase(); });
  layoutOf(page)->addWidget(
      row({textLine(QStringLiteral("Kurtarma Anahtarı:")), recoveryStatus_, recoveryButton_}));
  layoutOf(page)->addWidget(mutedLine(QStringLiteral(
      "24 kelimelik kurtarma anahtarı isteğe bağlı bir yedek kurtarma yoludur; şifrenizi unutursanız "
      "verilerinizi cihazınızdan bağımsız kurtarmanızı sağlar.")));

  layoutOf(page)->addWidget(
      noteBox(QStringLiteral("Uçtan Uca Şifreli"),
              QStringLiteral("Verileriniz cihazınızda şifrelenir; sunucu şifrenizi veya "
                             "anahtarlarınızı göremez."),
              QStringLiteral("#E6F4F1"), QStringLiteral("#99D5CB"), QStringLiteral("#115E59")));

  // Clicking flips the controller's details flag; the toggle text and the box visibility follow in
  // refreshSignedIn.
  detailsToggle_ = linkButton(QStringLiteral("Ayrıntılar"));
  connect(detailsToggle_, &QPushButton::clicked, this, [this] { controller_.toggleDetails(); });
  layoutOf(page)->addWidget(detailsToggle_, 0, Qt::AlignLeft);
  detailsBox_ = new QWidget();
  auto* detailsLayout = new QVBoxLayout(detailsBox_);
  detailsLayout->setContentsMargins(12, 8, 12, 8);
  accountIdLine_ = textLine(QString(), 13);
  vaultIdLine_ = textLine(QString(), 13);
  for (QLabel* line : {accountIdLine_, vaultIdLine_}) {
    line->setFont(AppTheme::monoFont(12));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    detailsLayout->addWidget(line);
  }
  detailsBox_->setStyleSheet(QStringLiteral("background: #F4F6F8; border-radius: 8px;"));
  layoutOf(page)->addWidget(detailsBox_);

  // Password change and account deletion open dialogs that work on the controller directly; logout
  // first asks for confirmation.
  auto* change = smallButton(QStringLiteral("Şifre Değiştir"));
  change->setAction([this] { openChangePassword(); });
  auto* logout = smallButton(QStringLiteral("Çıkış Yap"));
  logout->setAction([this] { confirmLogout(); });
  auto* remove = smallButton(QStringLiteral("Hesabı Sil"), PlivanButtonType::danger);
  remove->setAction([this] { openDeleteAccount(); });
  layoutOf(page)->addWidget(row({change, logout, remove}));
  return page;
}

// The label's text is returned only while the row is visible, so a hidden, stale label reads as
// empty.
QString AccountCard::busyText() const {
  return busyRow_->isHidden() ? QString() : busyLabel_->text();
}

QString AccountCard::errorText() const {
  return errorBanner_->isHidden() ? QString() : errorBanner_->text();
}

QString AccountCard::successText() const {
  return successBanner_->isHidden() ? QString() : successBanner_->text();
}

void AccountCard::refresh() {
  const AccountCardController& c = controller_;
  // The loading page wins while the controller is not loaded, then the signed-in view, and only
  // after that does the controller's mode pick a page.
  if (!c.isLoaded()) {
    view_ = View::loading;
  } else if (c.showsSignedInView()) {
    view_ = View::signedIn;
  } else {
    switch (c.mode()) {
      case AccountCardMode::overview:
        view_ = View::signedOut;
        break;
      case AccountCardMode::registration:
        view_ = View::registration;
        break;
      case AccountCardMode::login:
        view_ = View::login;
        break;
      case AccountCardMode::recoveryConfirmation:
        view_ = View::recovery;
        break;
      case AccountCardMode::forgotPassword:
        view_ = View::forgotPassword;
        break;
      case AccountCardMode::verifyEmail:
        view_ = View::verifyEmail;
        break;
    }
  }
  // Only the page whose index equals view_ stays visible.
  for (int i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(i == static_cast<int>(view_));

  busyRow_->setVisible(c.isBusy());
  busyLabel_->setText(c.isBusy() ? c.busyText() : QString());
  errorBanner_->setText(c.errorText());
  errorBanner_->setAccessibleName(c.errorText());
  errorBanner_->setVisible(!c.errorText().isEmpty());
  successBanner_->setText(c.successText());
  successBanner_->setAccessibleName(c.successText());
  successBanner_->setVisible(!c.successText().isEmpty());
  // Disabling the page column blocks input on every page while busy. The busy row and banners sit
  // outside it and stay readable.
  pageColumn_->setEnabled(!c.isBusy());

  // A new mode starts with hidden passwords.
  if (c.mode() != shownMode_) {
    shownMode_ = c.mode();
    // Each switch is reset and its changed signal emitted explicitly, so the connected field
    // returns to its obscured state.
    for (PlivanSwitch* toggle : visibilitySwitches_) {
      toggle->setValue(false);
      emit toggle->changed(false);
    }
  }
  // A field is rewritten only when it differs from the controller's value, so a field the user is
  // typing in is left untouched.
  for (const auto& [input, field] : fields_) {
    const QString value = c.text(input);
    if (field->text() != value) field->setText(value);
  }
  // Both strength bars read the single shared password input.
  registrationStrength_->setPassword(c.text(AccountInput::password));
  resetStrength_->setPassword(c.text(AccountInput::password));
  for (PlivanButton* resend : resendButtons_) {
    resend->setText(c.resendLabel());
    resend->setEnabled(c.canResend());
  }
  registrationNote_->setVisible(c.deviceHasVaultKey());
  // The address is the session's email when signed in, otherwise the typed email with surrounding
  // spaces trimmed.
  const QString email = c.session() ? c.session()->profile.eposta : c.text(AccountInput::email).trimmed();
  verifyNote_->setText(QStringLiteral("E-postanıza (") + email +
                       QStringLiteral(") 6 haneli bir doğrulama kodu gönderdik. Lütfen kodu giriniz."));
  refreshForgotPassword();
  refreshRecovery();
  refreshSignedIn();
}

void AccountCard::refreshForgotPassword() {
  const AccountCardController& c = controller_;
  // A resetStep() outside 1 to 3 leaves all three steps hidden.
  for (int i = 0; i < resetSteps_.size(); ++i) resetSteps_[i]->setVisible(i + 1 == c.resetStep());
  resetStep2Note_->setText(QStringLiteral("Adres kayıtlı ve doğrulanmışsa ") +
                           c.text(AccountInput::email).trimmed() +
                           QStringLiteral(" adresine 6 haneli kod gönderildi. Lütfen kodu girin."));
  // Either key hides the choice box. When both exist, the note uses the device-key sentence.
  const bool knownKey = c.resetHasDeviceKey() || c.resetHasServerKey();
  resetKnownKeyBox_->setVisible(knownKey);
  resetKnownKeyText_->setText(
      QStringLiteral("<b>Verileriniz geri getirilecek</b><br>") +
      (c.resetHasDeviceKey()
           ? QStringLiteral(
                 "Bu cihazdaki anahtarla verileriniz korunacak ve yeni şifrenizle güncellenecektir.")
           : QStringLiteral("Sunucudaki kurtarma kopyanız bulundu. Verileriniz yeni şifrenizle bu cihaza "
                            "yüklenecektir.")));
  resetChoiceBox_->setVisible(!knownKey);
  // Both choice buttons are forced to the controller's state, whatever the user last clicked.
  resetWordsChoice_->setChecked(c.resetUsesRecoveryWords());
  resetNewVaultChoice_->setChecked(!c.resetUsesRecoveryWords());
  resetWordsArea_->setVisible(c.resetUsesRecoveryWords());
  resetNewVaultArea_->setVisible(!c.resetUsesRecoveryWords());
  // setChecked runs only on a real difference, because a change emits toggled, which would call
  // the controller again.
  if (resetConfirmBox_->isChecked() != c.resetEmptyVaultConfirmed()) {
    resetConfirmBox_->setChecked(c.resetEmptyVaultConfirmed());
  }
}

void AccountCard::refreshRecovery() {
  const AccountCardController& c = controller_;
  const auto& phrase = c.shownPhrase();
  for (int i = 0; i < phraseTiles_.size(); ++i) {
    // Tile i shows "i+1. word" when the shown phrase has that word, for example "1. " and the
    // first word. With no phrase, every tile is cleared.
    const bool has = phrase && i < phrase->words.size();
    phraseTiles_[i]->setText(has ? QString::number(i + 1) + QStringLiteral(". ") + phrase->words[i]
                                 : QString());
  }
  if (writtenDownBox_->isChecked() != c.phraseWrittenDown())
    writtenDownBox_->setChecked(c.phraseWrittenDown());
  closePhraseButton_->setVisible(c.phraseWrittenDown());
}

void AccountCard::refreshSignedIn() {
  const AccountCardController& c = controller_;
  const auto& session = c.session();
  // Without a session, only the email and ID lines are cleared. The status labels and buttons keep
  // their last values.
  if (!session) {
    accountEmail_->clear();
    accountIdLine_->clear();
    vaultIdLine_->clear();
    return;
  }
  const AccountProfile& profile = session->profile;
  accountEmail_->setText(profile.eposta);
  // Verification status text and colour both follow epostaDogrulandi: success colour when
  // verified, warning colour otherwise.
  emailStatus_->setText(profile.epostaDogrulandi ? QStringLiteral("Doğrulandı")
                                                 : QStringLiteral("Doğrulanmadı"));
  emailStatus_->setStyleSheet(
      QStringLiteral("color: %1;")
          .arg((profile.epostaDogrulandi ? AppTheme::success() : AppTheme::warning()).name()));
  verifyButton_->setVisible(!profile.epostaDogrulandi);
  verifyHint_->setVisible(!profile.epostaDogrulandi);
  escrowStatus_->setText(QStringLiteral("Kurtarma kopyası: ") + (profile.anahtarEmanetiVar
                                                                     ? QStringLiteral("Sunucuda var")
                                                                     : QStringLiteral("Yok")));
  escrowEnableButton_->setVisible(!profile.anahtarEmanetiVar);
  escrowDeleteButton_->setVisible(profile.anahtarEmanetiVar);
  recoveryStatus_->setVisible(c.recoveryPhraseCreated());
  recoveryButton_->setVisible(!c.recoveryPhraseCreated());
  detailsToggle_->setText(c.detailsExpanded() ? QStringLiteral("Ayrıntıları Gizle")
                                              : QStringLiteral("Ayrıntılar"));
  detailsBox_->setVisible(c.detailsExpanded());
  accountIdLine_->setText(QStringLiteral("Hesap Kimliği: ") + profile.hesapId);
  vaultIdLine_->setText(QStringLiteral("Bağlı Kasa: ") + profile.kasaId);
}

// The dialog deletes itself when closed, and dialog_ points at the latest one. open() shows it
// window-modal and returns at once, so results arrive through the dialog's signals.
void AccountCard::keepDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  dialog->open();
}

QCoro::Task<bool> AccountCard::askEscrow() {
  // The escrow question has no WA_DeleteOnClose: the coroutine deletes it itself once the answer
  // is in.
  auto* dialog = new PlivanDialog(QStringLiteral("Kurtarma Kopyası (Emanet)"), QStringLiteral("kilit"), this);
  dialog->setMessage(
      QStringLiteral("Şifrenizi unutursanız verilerinizi geri alabilmeniz için veri anahtarınızın "
                     "şifreli bir kopyasını sunucuda güvenle saklayabilirsiniz.\n\nBu kopya sunucu "
                     "anahtarıyla korunur ve istediğiniz zaman Hesap sekmesinden silebilirsiniz."));
  dialog->setDismissible(false);
  dialog->addButton(QStringLiteral("Şimdi değil"), PlivanButtonType::secondary, QDialog::Rejected);
  dialog->addButton(QStringLiteral("Etkinleştir"), PlivanButtonType::primary, QDialog::Accepted);
  dialog_ = dialog;
  dialog->open();
  // Deleted only after the answer is in: the awaited signal is delivered after the dialog closed.
  const int result = co_await qCoro(dialog, &QDialog::finished);
  dialog->deleteLater();
  // Only the "Etkinleştir" button (Accepted) yields true; "Şimdi değil" yields false.
  co_return result == QDialog::Accepted;
}

void AccountCard::confirmLogout() {
  auto* dialog = new PlivanDialog(QStringLiteral("Çıkış Yap"), QStringLiteral("hesap"), this);
  dialog->setMessage(
      QStringLiteral("Oturumunuz kapatılacaktır. Cihazdaki yerel verileriniz korunur, ancak yeni "
                     "değişiklikler eşitlenmez."));
  dialog->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  dialog->addButton(QStringLiteral("Çıkış Yap"), PlivanButtonType::primary, QDialog::Accepted);
  // Logout runs only when the user accepts; rejecting just closes the dialog.
  connect(dialog, &QDialog::accepted, this, [this] { controller_.logout(); });
  keepDialog(dialog);
}

void AccountCard::confirmEscrowDeletion() {
  auto* dialog = new PlivanDialog(QStringLiteral("Kurtarma Kopyasını Sil"), QStringLiteral("uyari"), this);
  // Error-coloured warning icon and a danger-styled confirm button mark this as destructive;
  // deleteEscrow runs only on accept.
  dialog->setIconColor(AppTheme::error());
  dialog->setMessage(
      QStringLiteral("Kurtarma kopyasını sunucudan silmek istediğinize emin misiniz?\n\nKopya silinirse, "
                     "şifrenizi unuttuğunuzda "
                     "verileriniz yalnızca bu cihazdaki yerel anahtar veya 24 kelimelik kurtarma anahtarınız "
                     "ile kurtarılabilir."));
  dialog->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  dialog->addButton(QStringLiteral("Sunucudan Sil"), PlivanButtonType::danger, QDialog::Accepted);
  connect(dialog, &QDialog::accepted, this, [this] { controller_.deleteEscrow(); });
  keepDialog(dialog);
}

void AccountCard::openChangePassword() {
  // Like every dialog opened through keepDialog, it is parented to the card and deleted on close.
  keepDialog(new ChangePasswordDialog(controller_, this));
}

void AccountCard::openDeleteAccount() {
  keepDialog(new DeleteAccountDialog(controller_, this));
}

}  // namespace plivan
