/*
 * Drives the account card's state for the signed-out forms, the three-step password reset, the
 * recovery phrase and the signed-in actions, over AccountManager and a key store. Inputs arrive
 * through setText, and each action reads them, validates, calls begin, awaits one manager call and
 * ends in fail or succeed. Each of those setters emits changed so the card can redraw. Every
 * coroutine keeps a QPointer to itself and checks it after each co_await, so a controller
 * destroyed during a network call is never touched. Two clock timers drive the resend countdown
 * and the delayed clipboard wipe.
 */
#include "ui/screens/account/account_card_controller.h"

#include "base/time/clock.h"
#include "core/account/account_exception.h"
#include "core/account/account_manager.h"
#include "core/sync/sync_update_notifier.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>

#include <exception>

namespace plivan {

namespace {

// Waits for one account call and hands back its failure instead of throwing, so the step can first
// check that the card still exists before it touches its state. The call's value is not needed.
// (A task cannot carry an exception_ptr as its value, hence the struct.)
struct CallOutcome {
  // Null when the awaited call finished without throwing.
  std::exception_ptr failure;
};

// Works for a call of any value type, and the value is dropped. Any exception, not only
// std::exception, is caught and returned.
template <typename Value>
QCoro::Task<CallOutcome> failureOf(QCoro::Task<Value> call) {
  try {
    co_await std::move(call);
  } catch (...) {
    co_return CallOutcome{std::current_exception()};
  }
  co_return CallOutcome{};
}

const QString kInvalidEmail = QStringLiteral("Lütfen geçerli bir e-posta adresi giriniz.");
const QString kPasswordsDiffer = QStringLiteral("Şifreler birbiriyle uyuşmuyor.");
const QString kCodeRequired = QStringLiteral("Lütfen 6 haneli doğrulama kodunu giriniz.");
const QString kCodeChecking = QStringLiteral("Kod doğrulanıyor...");

bool plausibleEmail(const QString& trimmed) {
  return !trimmed.isEmpty() && trimmed.contains(QLatin1Char('@')) && trimmed.contains(QLatin1Char('.'));
}

// The SHA-256 of the UTF-8 text, so the clipboard can later be compared against a copied phrase
// without keeping a second plain copy of it.
QByteArray digestOf(const QString& text) {
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

// Turns a stored failure back into user text by rethrowing it. Standard exceptions go through
// accountErrorText and anything else gets a fixed message.
QString failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return accountErrorText(error);
  } catch (...) {
    return QStringLiteral("İşlem sırasında bir hata oluştu: ");
  }
}

}  // namespace

// Both timers come from the injected clock and are parented to this controller, so they stop with
// it.
AccountCardController::AccountCardController(AccountManager& manager, SyncUpdateNotifier& notifier,
                                             const Clock& clock, QObject* parent)
    : QObject(parent),
      manager_(manager),
      notifier_(notifier),
      countdownTimer_(clock.createTimer(this)),
      clipboardTimer_(clock.createTimer(this)) {
  // Repeating one-second tick that counts the resend wait down.
  countdownTimer_->setInterval(1000);
  connect(countdownTimer_, &ClockTimer::timeout, this, &AccountCardController::tick);
  // Single-shot, so the clipboard is checked once per copy. Each copyPhrase restarts it.
  clipboardTimer_->setSingleShot(true);
  clipboardTimer_->setInterval(kClipboardClearMs);
  connect(clipboardTimer_, &ClockTimer::timeout, this, &AccountCardController::clearClipboardIfPhrase);
}

// Overwrites typed inputs and the phrase before the members are freed.
AccountCardController::~AccountCardController() {
  wipeSecrets();
}

// A reference into the manager's own session, so it reflects logins and logouts at once.
const std::optional<AuthSession>& AccountCardController::session() const {
  return manager_.currentSession();
}

// The email-verification and recovery-phrase pages are shown even while signed in, so a session
// alone does not pick the signed-in view.
bool AccountCardController::showsSignedInView() const {
  return session().has_value() && mode_ != AccountCardMode::recoveryConfirmation &&
         mode_ != AccountCardMode::verifyEmail;
}

// With countdown_ at 42 the label carries "(42s)". At 0 it shows the bare text.
QString AccountCardController::resendLabel() const {
  return countdown_ == 0 ? QStringLiteral("Kodu Tekrar Gönder")
                         : QStringLiteral("Kodu Tekrar Gönder (%1s)").arg(countdown_);
}

bool AccountCardController::clipboardClearPending() const {
  return clipboardTimer_->isActive();
}

// Emits nothing: typing does not trigger a redraw. Actions read the stored text when they run.
void AccountCardController::setText(AccountInput input, const QString& text) {
  inputs_[static_cast<int>(input)] = text;
}

void AccountCardController::setResetUsesRecoveryWords(bool useWords) {
  resetUseWords_ = useWords;
  emit changed();
}

void AccountCardController::setResetEmptyVaultConfirmed(bool confirmed) {
  resetConfirmed_ = confirmed;
  emit changed();
}

void AccountCardController::setPhraseWrittenDown(bool writtenDown) {
  writtenDown_ = writtenDown;
  emit changed();
}

void AccountCardController::toggleDetails() {
  detailsExpanded_ = !detailsExpanded_;
  emit changed();
}

// Leaving a form empties its secret inputs: no password or phrase stays behind in a hidden page.
void AccountCardController::setMode(AccountCardMode mode) {
  mode_ = mode;
  for (const AccountInput input :
       {AccountInput::password, AccountInput::passwordRepeat, AccountInput::recoveryWords}) {
    inputs_[static_cast<int>(input)].clear();
  }
}

// Resets the inputs, reset progress, countdown and banners, but not mode_, busy_, the held phrase
// or the device and recovery flags. Callers pair it with setMode.
void AccountCardController::clear() {
  for (QString& input : inputs_) input.clear();
  resetStep_ = 1;
  resetDeviceKey_ = false;
  resetServerKey_.reset();
  resetUseWords_ = true;
  resetConfirmed_ = false;
  stopCountdown();
  error_.clear();
  success_.clear();
  writtenDown_ = false;
}

void AccountCardController::wipeSecrets() {
  // Filling with spaces overwrites the string buffers in place before they are released, instead
  // of only dropping them.
  for (QString& input : inputs_) input.fill(QChar(u' '));
  if (phrase_) phrase_->phrase.fill(QChar(u' '));
  phrase_.reset();
  resetServerKey_.reset();
}

void AccountCardController::openRegistration() {
  clear();
  setMode(AccountCardMode::registration);
  emit changed();
}

void AccountCardController::openLogin() {
  clear();
  setMode(AccountCardMode::login);
  emit changed();
}

void AccountCardController::backToOverview() {
  clear();
  setMode(AccountCardMode::overview);
  emit changed();
}

void AccountCardController::openForgotPassword() {
  clear();
  resetStep_ = 1;
  setMode(AccountCardMode::forgotPassword);
  emit changed();
}

// Only acts inside the reset flow. Step 1 goes back to login, and later steps go back one step.
void AccountCardController::resetBack() {
  if (mode_ != AccountCardMode::forgotPassword) return;
  error_.clear();
  success_.clear();
  if (resetStep_ == 1) {
    setMode(AccountCardMode::login);
  } else {
    resetStep_ -= 1;
    setMode(AccountCardMode::forgotPassword);  // empties the new password fields of step 3
  }
  emit changed();
}

// Clears the previous error but not the success text. succeed replaces that text when the call
// ends.
void AccountCardController::begin(const QString& busyText) {
  busy_ = true;
  busyText_ = busyText;
  error_.clear();
  emit changed();
}

void AccountCardController::fail(const QString& errorText) {
  busy_ = false;
  busyText_.clear();
  error_ = errorText;
  emit changed();
}

void AccountCardController::succeed(const QString& successText) {
  busy_ = false;
  busyText_.clear();
  success_ = successText;
  emit changed();
}

// Always restarts from the full kResendSeconds, even if a countdown is already running.
void AccountCardController::startCountdown() {
  countdown_ = kResendSeconds;
  countdownTimer_->start();
}

void AccountCardController::stopCountdown() {
  countdownTimer_->stop();
  countdown_ = 0;
}

// Counting from 3: ticks give 2, then 1, then the timer stops at 0. So the wait lasts exactly
// kResendSeconds ticks and the label never shows "(0s)".
void AccountCardController::tick() {
  if (countdown_ <= 1) {
    stopCountdown();
  } else {
    countdown_ -= 1;
  }
  emit changed();
}

// The flag is stored per account under kRecoveryCreatedPrefix plus the account id. Only the
// literal "true" counts, so a missing key reads as false. Without a session it is false and
// nothing is read.
QCoro::Task<void> AccountCardController::refreshRecoveryCreated() {
  const QPointer<AccountCardController> self(this);
  const auto& current = manager_.currentSession();
  if (!current) {
    recoveryCreated_ = false;
    co_return;
  }
  const auto flag = co_await keyStore_.readKey(kRecoveryCreatedPrefix + current->profile.hesapId);
  if (!self) co_return;
  recoveryCreated_ = flag == QStringLiteral("true");
}

QCoro::Task<void> AccountCardController::refreshDeviceKey() {
  const QPointer<AccountCardController> self(this);
  const auto key = co_await keyStore_.readKey(AccountManager::kMasterKeyKey);
  if (!self) co_return;
  // A missing key or one of only whitespace both count as no key on this device.
  deviceHasKey_ = key.has_value() && !key->trimmed().isEmpty();
}

// The session is restored first because refreshRecoveryCreated reads the current account id.
// loaded_ becomes true only after all three steps.
QCoro::Task<void> AccountCardController::setUp() {
  const QPointer<AccountCardController> self(this);
  try {
    co_await manager_.restoreSession();
  } catch (const std::exception&) {
    // An unreadable session counts as none; the manager already dropped it.
  }
  if (!self) co_return;
  co_await refreshDeviceKey();
  if (!self) co_return;
  co_await refreshRecoveryCreated();
  if (!self) co_return;
  loaded_ = true;
  emit changed();
}

// Any action that starts while busy_ is set returns at once, so a double click cannot start a
// second call.
QCoro::Task<void> AccountCardController::submitLogin() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  const QString email = text(AccountInput::email).trimmed();
  const QString password = text(AccountInput::password);
  if (email.isEmpty() || password.isEmpty()) {
    fail(QStringLiteral("E-posta ve şifre gereklidir."));
    co_return;
  }
  begin(QStringLiteral("Giriş yapılıyor ve kasa anahtarı çözülüyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.login(email, password))).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  // busy_ is cleared here without a changed signal. The escrow question below calls begin again
  // only if the user accepts.
  busy_ = false;
  busyText_.clear();
  co_await refreshDeviceKey();
  if (!self) co_return;
  co_await refreshRecoveryCreated();
  if (!self) co_return;
  const auto current = manager_.currentSession();
  // The question is only relevant when the account has no server copy yet and this device holds
  // the key that could be uploaded.
  if (current && !current->profile.anahtarEmanetiVar && deviceHasKey_) {
    const QString hesapId = current->profile.hesapId;
    const bool asked = co_await manager_.isRecoveryEscrowPromptShown(hesapId);
    if (!self) co_return;
    if (!asked) {
      // The prompt is marked shown before it is asked, so each account is asked once even if the
      // dialog is dismissed or the card disappears meanwhile.
      co_await manager_.setRecoveryEscrowPromptShown(hesapId);
      if (!self) co_return;
      emit changed();
      bool enable = false;
      // With no question handler installed, the answer is taken as no.
      if (escrowQuestion_) enable = co_await escrowQuestion_();
      if (!self) co_return;
      if (enable) {
        begin(QStringLiteral("Kurtarma kopyası sunucuya yükleniyor..."));
        try {
          co_await manager_.anahtarEmanetiYukle();
        } catch (const std::exception&) {
          // The account works without the copy; it can be switched on later from the card.
        }
        if (!self) co_return;
      }
    }
  }
  // Reached whether or not the optional upload was requested or succeeded.
  clear();
  setMode(AccountCardMode::overview);
  succeed(QStringLiteral("Giriş başarılı!"));
  notifier_.notify();
}

QCoro::Task<void> AccountCardController::submitRegistration() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  const QString email = text(AccountInput::email).trimmed();
  const QString password = text(AccountInput::password);
  // The checks run in order and the first failing rule sets the error. For example, a bad email
  // hides a short password.
  if (!plausibleEmail(email)) {
    fail(kInvalidEmail);
    co_return;
  }
  if (password.size() < kMinimumPasswordLength) {
    fail(QStringLiteral("Şifre en az 10 karakter uzunluğunda olmalıdır."));
    co_return;
  }
  if (password != text(AccountInput::passwordRepeat)) {
    fail(kPasswordsDiffer);
    co_return;
  }
  begin(QStringLiteral("Kasa anahtarları hazırlanıyor ve hesap oluşturuluyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.registerAccount(email, password))).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  co_await refreshDeviceKey();
  if (!self) co_return;
  co_await refreshRecoveryCreated();
  if (!self) co_return;
  // A successful registration moves straight to code entry with the resend countdown running.
  setMode(AccountCardMode::verifyEmail);
  startCountdown();
  succeed(QStringLiteral("Hesabınız oluşturuldu. E-postanıza 6 haneli doğrulama kodu gönderildi."));
  notifier_.notify();
}

QCoro::Task<void> AccountCardController::submitEmailCode() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  const QString code = text(AccountInput::emailCode).trimmed();
  // Only the trimmed length is checked: " 123456 " passes, "12345" fails, and non-digits are left
  // for the server to reject.
  if (code.size() != 6) {
    fail(kCodeRequired);
    co_return;
  }
  begin(kCodeChecking);
  const std::exception_ptr failure = (co_await failureOf(manager_.epostaDogrula(code))).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  stopCountdown();
  clear();
  setMode(AccountCardMode::overview);
  succeed(QStringLiteral("E-posta adresiniz başarıyla doğrulandı!"));
  notifier_.notify();
}

QCoro::Task<void> AccountCardController::resendEmailCode() {
  // Guarded by canResend rather than busy_ alone.
  if (!canResend()) co_return;
  const QPointer<AccountCardController> self(this);
  begin(QStringLiteral("Yeni kod talep ediliyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.epostaDogrulamaIste())).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  startCountdown();
  succeed(QStringLiteral("Yeni doğrulama kodu e-postanıza gönderildi."));
}

QCoro::Task<void> AccountCardController::startEmailVerification() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  begin(QStringLiteral("Doğrulama kodu gönderiliyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.epostaDogrulamaIste())).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  // Ends without succeed, so no success banner appears. busy_ is cleared and changed emitted by
  // hand.
  success_.clear();
  setMode(AccountCardMode::verifyEmail);
  startCountdown();
  busy_ = false;
  busyText_.clear();
  emit changed();
}

QCoro::Task<void> AccountCardController::requestResetCode() {
  // At step 2 a running countdown blocks a new request, which throttles resends from the reset
  // page.
  if (busy_ || (resetStep_ == 2 && countdown_ > 0)) co_return;
  const QPointer<AccountCardController> self(this);
  const QString email = text(AccountInput::email).trimmed();
  if (!plausibleEmail(email)) {
    fail(kInvalidEmail);
    co_return;
  }
  begin(QStringLiteral("Sıfırlama kodu talep ediliyor..."));
  try {
    co_await manager_.sifreSifirlamaBaslat(email);
  } catch (const std::exception&) {
    // Deliberately silent: the answer must not reveal whether the address has an account.
  }
  if (!self) co_return;
  // The step advances whether or not the server accepted the address.
  const bool deviceKey = co_await manager_.cihazdaAnahtarVarMi();
  if (!self) co_return;
  resetDeviceKey_ = deviceKey;
  resetStep_ = 2;
  startCountdown();
  succeed(QStringLiteral("Adres kayıtlı ve doğrulanmışsa kod gönderildi."));
}

QCoro::Task<void> AccountCardController::submitResetCode() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  const QString code = text(AccountInput::resetCode).trimmed();
  if (code.size() != 6) {
    fail(kCodeRequired);
    co_return;
  }
  begin(kCodeChecking);
  const std::exception_ptr failure =
      (co_await failureOf(manager_.kodDogrula(text(AccountInput::email).trimmed(), code))).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  // The device key is checked again after the code is accepted.
  const bool deviceKey = co_await manager_.cihazdaAnahtarVarMi();
  if (!self) co_return;
  resetDeviceKey_ = deviceKey;
  resetServerKey_.reset();
  // The server copy is fetched only when this device has no key. A failure leaves resetServerKey_
  // empty and step 3 offers the words or a new vault.
  if (!deviceKey) {
    std::optional<crypto::SecretBytes> serverKey;
    try {
      serverKey = co_await manager_.sifreSifirlaAnahtarAl();
    } catch (const std::exception&) {
      // Without a server copy the user picks another way to the vault key in step 3.
    }
    if (!self) co_return;
    resetServerKey_ = std::move(serverKey);
  }
  resetStep_ = 3;
  success_.clear();
  // An empty success text clears both banners and the busy row as the page moves to step 3.
  succeed(QString());
}

QCoro::Task<void> AccountCardController::completeReset() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  const QString password = text(AccountInput::password);
  if (password.size() < kMinimumPasswordLength) {
    fail(QStringLiteral("Yeni şifre en az 10 karakter uzunluğunda olmalıdır."));
    co_return;
  }
  if (password != text(AccountInput::passwordRepeat)) {
    fail(kPasswordsDiffer);
    co_return;
  }
  // Key source priority: device key, then server copy, then recovery words, then a new empty
  // vault. For example, no device key, no server copy and the words choice off requires the
  // confirmation box before YeniKasaSource is used.
  ResetPasswordSource source;
  if (resetDeviceKey_) {
    source = CihazAnahtariSource{};
  } else if (resetServerKey_) {
    source = SunucuEmanetiSource{resetServerKey_};
  } else if (resetUseWords_) {
    const QString words = text(AccountInput::recoveryWords).trimmed();
    if (words.isEmpty()) {
      fail(QStringLiteral("Lütfen 24 kelimelik kurtarma anahtarınızı giriniz."));
      co_return;
    }
    source = KurtarmaKelimeleriSource{words};
  } else {
    if (!resetConfirmed_) {
      fail(
          QStringLiteral("Eski verilerin sunucuda saklanması ve yeni boş kasa açılması için onay kutusunu "
                         "işaretleyiniz."));
      co_return;
    }
    source = YeniKasaSource{true};
  }
  begin(QStringLiteral("Yeni şifre hazırlanıyor (Argon2id) ve veriler güncelleniyor..."));
  const std::exception_ptr failure =
      (co_await failureOf(manager_.sifreSifirlamaTamamla(std::move(source), password))).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  co_await refreshDeviceKey();
  if (!self) co_return;
  // A completed reset leaves the user signed out on the login form.
  clear();
  setMode(AccountCardMode::login);
  succeed(QStringLiteral("Şifreniz değiştirildi, yeni şifrenizle giriş yapabilirsiniz."));
}

// Unlike the question after login, a failed upload here is shown as an error.
QCoro::Task<void> AccountCardController::enableEscrow() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  begin(QStringLiteral("Kurtarma kopyası sunucuya yükleniyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.anahtarEmanetiYukle())).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  succeed(QStringLiteral("Kurtarma kopyası sunucuya kaydedildi."));
}

QCoro::Task<void> AccountCardController::deleteEscrow() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  begin(QStringLiteral("Kurtarma kopyası sunucudan siliniyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.anahtarEmanetiSil())).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  succeed(QStringLiteral("Kurtarma kopyası sunucudan silindi."));
}

QCoro::Task<void> AccountCardController::createRecoveryPhrase() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  begin(QStringLiteral("24 kelimelik kurtarma anahtarı oluşturuluyor..."));
  std::optional<RecoveryPhrase> phrase;
  std::exception_ptr failure;
  try {
    phrase = co_await manager_.kurtarmaAnahtariOlustur();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  const auto& current = manager_.currentSession();
  if (current) {
    // The created flag is persisted before the phrase is shown, so the account reports a phrase
    // even if the card closes before the user confirms.
    co_await keyStore_.writeKey(kRecoveryCreatedPrefix + current->profile.hesapId, QStringLiteral("true"));
    if (!self) co_return;
  }
  phrase_ = std::move(phrase);
  writtenDown_ = false;
  recoveryCreated_ = true;
  success_.clear();
  // The phrase stays in phrase_ until closeRecoveryPhrase, or until wipeSecrets runs on
  // destruction.
  setMode(AccountCardMode::recoveryConfirmation);
  succeed(QString());
}

void AccountCardController::copyPhrase() {
  if (!phrase_) return;
  QGuiApplication::clipboard()->setText(phrase_->phrase);
  // A repeated copy replaces the digest and restarts the wipe timer.
  copiedDigest_ = digestOf(phrase_->phrase);
  clipboardTimer_->start();
  success_ = QStringLiteral(
      "24 kelimelik kurtarma anahtarı panoya kopyalandı (2 dakika sonra panodan temizlenecektir).");
  emit changed();
}

void AccountCardController::clearClipboardIfPhrase() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The clipboard is cleared only if it still holds the phrase. Anything copied since then is left
  // alone. The digest is dropped in both cases.
  if (!copiedDigest_.isEmpty() && digestOf(clipboard->text()) == copiedDigest_) clipboard->clear();
  copiedDigest_.clear();
}

// Returns false and changes nothing unless the phrase page is open and the written-down box is
// ticked.
bool AccountCardController::closeRecoveryPhrase() {
  if (mode_ != AccountCardMode::recoveryConfirmation || !writtenDown_) return false;
  if (phrase_) phrase_->phrase.fill(QChar(u' '));
  phrase_.reset();
  clear();
  setMode(AccountCardMode::overview);
  succeed(QStringLiteral("24 kelimelik kurtarma anahtarınız başarıyla oluşturuldu."));
  return true;
}

QCoro::Task<void> AccountCardController::logout() {
  if (busy_) co_return;
  const QPointer<AccountCardController> self(this);
  begin(QStringLiteral("Çıkış yapılıyor..."));
  const std::exception_ptr failure = (co_await failureOf(manager_.logout())).failure;
  if (!self) co_return;
  if (failure) {
    fail(failureText(failure));
    co_return;
  }
  // deviceHasKey_ is left as it was. Only the account-bound state is reset.
  recoveryCreated_ = false;
  detailsExpanded_ = false;
  clear();
  setMode(AccountCardMode::overview);
  succeed(QStringLiteral("Oturum kapatıldı."));
  notifier_.notify();
}

// Used by the password dialog: it returns the error text to show, or nullopt on success, and never
// touches busy_ or the banners. The arguments are taken by value so they outlive the suspension.
QCoro::Task<std::optional<QString>> AccountCardController::changePassword(QString newPassword, QString repeat,
                                                                          QString current) {
  if (newPassword.size() < kMinimumPasswordLength) {
    co_return QStringLiteral("Yeni şifre en az 10 karakter olmalıdır.");
  }
  if (newPassword != repeat) co_return QStringLiteral("Yeni şifreler uyuşmuyor.");
  const QPointer<AccountCardController> self(this);
  const std::exception_ptr failure =
      (co_await failureOf(manager_.changePassword(newPassword, current))).failure;
  // failureText does not use this controller, so the error can be returned even if the controller
  // is gone.
  if (failure) co_return failureText(failure);
  if (self) emit notice(QStringLiteral("Şifreniz başarıyla değiştirildi."));
  co_return std::nullopt;
}

// The manager call runs even if the controller is destroyed while waiting, but the card state is
// updated only if it still exists.
QCoro::Task<std::optional<QString>> AccountCardController::deleteAccount(QString password) {
  if (password.isEmpty()) co_return QStringLiteral("Lütfen şifrenizi girin.");
  const QPointer<AccountCardController> self(this);
  const std::exception_ptr failure = (co_await failureOf(manager_.deleteAccount(password))).failure;
  if (failure) co_return failureText(failure);
  if (self) {
    deviceHasKey_ = false;
    recoveryCreated_ = false;
    detailsExpanded_ = false;
    clear();
    setMode(AccountCardMode::overview);
    succeed(QStringLiteral("Hesabınız ve sunucudaki tüm verileriniz başarıyla silindi."));
    notifier_.notify();
  }
  co_return std::nullopt;
}

// Sets state directly instead of going through setMode, so inputs are not emptied. The countdown
// is started for pages that show the resend label.
void AccountCardController::stageForPictures(AccountCardMode mode, int resetStep,
                                             std::optional<RecoveryPhrase> phrase) {
  mode_ = mode;
  resetStep_ = resetStep;
  phrase_ = std::move(phrase);
  if (mode == AccountCardMode::verifyEmail || resetStep == 2) startCountdown();
  emit changed();
}

}  // namespace plivan
