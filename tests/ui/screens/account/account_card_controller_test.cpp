/*
 * Drives AccountCardController, the logic behind the account card with no widgets, against the
 * fixture's in-process server, device key store and fake clock. Each test types into inputs with
 * setText, runs the coroutine actions to the end with runTask, then checks the card's texts, mode,
 * stored keys and the server's request log. restart() builds a new controller over a new manager
 * on the same stored keys, which mimics a program restart. freshDevice() followed by restart()
 * mimics another device. The escrow question is answered by a stub whose answer and call count
 * each test controls.
 */
#include "ui/screens/account/account_card_controller.h"

#include "account_fixture.h"
#include "core/sync/sync_crypto.h"
#include "support/run_task.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

// Lets GoogleTest print QString values in failure messages as quoted UTF-8 text instead of raw
// bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan {
namespace {

using namespace std::chrono_literals;
using Input = AccountInput;
using Mode = AccountCardMode;
using test::runTask;

// Owns the controller under test and the stub state for the escrow question; the server, notifier,
// clock and stored keys come from AccountFixture.
class AccountCardControllerTest : public test::AccountFixture {
 protected:
  // Every test starts with a card that is already set up, so the first card() call needs no
  // preparation.
  void SetUp() override {
    AccountFixture::SetUp();
    restart();
  }

  // A new card over a new manager on the same device, as after a program restart.
  AccountCardController& restart(const QString& baseUrl = {}) {
    // The old controller is dropped before newManager() runs, so no card built over the previous
    // manager is alive while that manager is replaced.
    controller_.reset();
    newManager(baseUrl);
    controller_ = std::make_unique<AccountCardController>(manager(), notifier_, clock_);
    // The stub counts each time it is asked and returns escrowAnswer_ as it is at that moment, so
    // a test can change the answer between two logins.
    controller_->setEscrowQuestion([this]() -> QCoro::Task<bool> {
      ++escrowQuestions_;
      co_return escrowAnswer_;
    });
    // setUp() runs to completion here, so a stored session or vault key is already loaded when
    // restart() returns.
    runTask(controller_->setUp());
    return *controller_;
  }
  AccountCardController& card() { return *controller_; }

  using Inputs = std::vector<std::pair<Input, QString>>;
  // Texts are applied in order; a later pair for the same input overwrites an earlier one.
  void fill(const Inputs& inputs) {
    for (const auto& [input, text] : inputs) card().setText(input, text);
  }
  // The ASSERTs end only this helper on failure, not the calling test, which then goes on with its
  // next line.
  void registerAccount() {
    card().openRegistration();
    fill({{Input::email, email}, {Input::password, password}, {Input::passwordRepeat, password}});
    runTask(card().submitRegistration());
    ASSERT_EQ(card().errorText(), QString());
    ASSERT_EQ(card().mode(), Mode::verifyEmail);
  }
  // An empty account means the fixture's own e-mail address.
  void login(const QString& withPassword, const QString& account = {}) {
    card().openLogin();
    fill({{Input::email, account.isEmpty() ? email : account}, {Input::password, withPassword}});
    runTask(card().submitLogin());
  }

  // Rebuilt by every restart(); card() dereferences it without a check, so it is never null after
  // SetUp.
  std::unique_ptr<AccountCardController> controller_;
  // Counts escrow questions across restarts, because restart() does not reset it.
  int escrowQuestions_ = 0;
  bool escrowAnswer_ = false;
};

// Walks one account through registration, verification and logout, then logs in from a second
// device that has no vault key.
TEST_F(AccountCardControllerTest, RegisterVerifyLogoutAndLoginOnAFreshKeyStore) {
  EXPECT_TRUE(card().isLoaded());
  EXPECT_FALSE(card().showsSignedInView());
  EXPECT_FALSE(card().deviceHasVaultKey());
  registerAccount();
  EXPECT_EQ(card().successText(),
            QStringLiteral("Hesabınız oluşturuldu. E-postanıza 6 haneli doğrulama kodu gönderildi."));
  EXPECT_EQ(card().text(Input::password), QString());  // no password stays behind the form
  // The first code is sent by the registration itself, so the resend wait starts at 60 right away.
  EXPECT_EQ(card().resendCountdown(), 60);
  // Registration stores a vault key on this device before any login.
  EXPECT_TRUE(card().deviceHasVaultKey());
  // The notifier fires once for each completed change of the signed-in state: registration,
  // verification, logout and login here make four.
  EXPECT_EQ(notifications_, 1);

  // The code is surrounded by spaces to show the controller trims it before the six-digit check.
  card().setText(Input::emailCode,
                 QStringLiteral(" ") + server_.verificationCode(email) + QStringLiteral(" "));
  runTask(card().submitEmailCode());
  EXPECT_EQ(card().successText(), QStringLiteral("E-posta adresiniz başarıyla doğrulandı!"));
  EXPECT_EQ(card().mode(), Mode::overview);
  EXPECT_TRUE(card().showsSignedInView());
  EXPECT_TRUE(card().session()->profile.epostaDogrulandi);
  // A successful verification stops the resend countdown.
  EXPECT_EQ(card().resendCountdown(), 0);
  EXPECT_EQ(notifications_, 2);

  runTask(card().logout());
  EXPECT_EQ(card().successText(), QStringLiteral("Oturum kapatıldı."));
  EXPECT_FALSE(card().showsSignedInView());
  EXPECT_EQ(notifications_, 3);

  // Wiping the stored keys and then restarting gives a device that has never seen the account.
  freshDevice();
  restart();
  EXPECT_FALSE(card().deviceHasVaultKey());
  login(password);
  EXPECT_EQ(card().errorText(), QString());
  EXPECT_EQ(card().successText(), QStringLiteral("Giriş başarılı!"));
  EXPECT_TRUE(card().showsSignedInView());
  EXPECT_TRUE(card().deviceHasVaultKey());
  EXPECT_EQ(escrowQuestions_, 0);  // the account keeps a server copy since registration
  EXPECT_EQ(notifications_, 4);
  // The master key stored by the login yields the vault id the server keeps for the account, so
  // the key on the new device is the account's own key.
  EXPECT_EQ(SyncCrypto::deriveCredentials(*stored(AccountManager::kMasterKeyKey)).vaultId,
            server_.account(email)->kasaId);

  // A restart finds the session again.
  restart();
  EXPECT_TRUE(card().showsSignedInView());
  EXPECT_EQ(card().session()->profile.eposta, email);
}

// Each form refuses bad input with its own text and sends nothing; the boundary rows sit one
// character on each side of the rule.
TEST_F(AccountCardControllerTest, BadInputIsRefusedBeforeAnyRequest) {
  // Nine and ten characters sit on either side of the ten-character minimum.
  const QString nine = QStringLiteral("abcdefghi");
  const QString ten = QStringLiteral("abcdefghij");  // weak, yet long enough
  // Each row names a form to open, the texts to type, the action to run and the only error text
  // expected.
  const struct {
    const char* label;
    std::function<void(AccountCardController&)> open;
    Inputs inputs;
    std::function<QCoro::Task<void>(AccountCardController&)> act;
    QString expected;
  } cases[] = {
      {"e-mail without a dot",
       &AccountCardController::openRegistration,
       {{Input::email, QStringLiteral("usta@atolye")}, {Input::password, ten}, {Input::passwordRepeat, ten}},
       &AccountCardController::submitRegistration,
       QStringLiteral("Lütfen geçerli bir e-posta adresi giriniz.")},
      {"e-mail without @",
       &AccountCardController::openRegistration,
       {{Input::email, QStringLiteral("usta.atolye.com")},
        {Input::password, ten},
        {Input::passwordRepeat, ten}},
       &AccountCardController::submitRegistration,
       QStringLiteral("Lütfen geçerli bir e-posta adresi giriniz.")},
      {"blank e-mail",
       &AccountCardController::openRegistration,
       {{Input::email, QStringLiteral("   ")}, {Input::password, ten}, {Input::passwordRepeat, ten}},
       &AccountCardController::submitRegistration,
       QStringLiteral("Lütfen geçerli bir e-posta adresi giriniz.")},
      {"9 characters",
       &AccountCardController::openRegistration,
       {{Input::email, QStringLiteral("usta@atolye.com")},
        {Input::password, nine},
        {Input::passwordRepeat, nine}},
       &AccountCardController::submitRegistration,
       QStringLiteral("Şifre en az 10 karakter uzunluğunda olmalıdır.")},
      {"10 characters pass the length rule",
       &AccountCardController::openRegistration,
       {{Input::email, QStringLiteral("usta@atolye.com")},
        {Input::password, ten},
        {Input::passwordRepeat, nine}},
       &AccountCardController::submitRegistration,
       QStringLiteral("Şifreler birbiriyle uyuşmuyor.")},
      {"login without password",
       &AccountCardController::openLogin,
       {{Input::email, QStringLiteral("usta@atolye.com")}},
       &AccountCardController::submitLogin,
       QStringLiteral("E-posta ve şifre gereklidir.")},
      {"login with blank e-mail",
       &AccountCardController::openLogin,
       {{Input::email, QStringLiteral("  ")}, {Input::password, ten}},
       &AccountCardController::submitLogin,
       QStringLiteral("E-posta ve şifre gereklidir.")},
      {"reset e-mail without a dot",
       &AccountCardController::openForgotPassword,
       {{Input::email, QStringLiteral("usta@atolye")}},
       &AccountCardController::requestResetCode,
       QStringLiteral("Lütfen geçerli bir e-posta adresi giriniz.")},
  };
  // All rows share one card; the request count taken before each action proves a refused form
  // sends nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.open(card());
    fill(c.inputs);
    const auto before = server_.requests().size();
    runTask(c.act(card()));
    EXPECT_EQ(card().errorText(), c.expected);
    EXPECT_FALSE(card().isBusy());
    EXPECT_EQ(server_.requests().size(), before);
  }
  // No refused form leaves a master key or a session in the store.
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), std::nullopt);
  EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
}

TEST_F(AccountCardControllerTest, VerificationCodesMustHaveSixDigits) {
  registerAccount();
  // The real code sent for the registration, used to build the wrong variants below.
  const QString code = server_.verificationCode(email);
  const struct {
    QString typed;
    bool sent;
    QString error;
  } cases[] = {
      {code.left(5), false, QStringLiteral("Lütfen 6 haneli doğrulama kodunu giriniz.")},
      {QStringLiteral(" ") + code.left(5) + QStringLiteral(" "), false,
       QStringLiteral("Lütfen 6 haneli doğrulama kodunu giriniz.")},
      {code.left(5) + (code.endsWith(QLatin1Char('9')) ? QStringLiteral("0") : QStringLiteral("9")), true,
       QStringLiteral("Girdiğiniz 6 haneli kod hatalı. Lütfen kontrol edip tekrar deneyin.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const auto before = server_.requests().size();
    card().setText(Input::emailCode, c.typed);
    runTask(card().submitEmailCode());
    EXPECT_EQ(card().errorText(), c.error);
    EXPECT_EQ(server_.requests().size(), before + (c.sent ? 1 : 0));
    // A wrong or malformed code keeps the card on the verification form.
    EXPECT_EQ(card().mode(), Mode::verifyEmail);
  }
  // None of the attempts marks the address as verified.
  EXPECT_FALSE(card().session()->profile.epostaDogrulandi);
}

TEST_F(AccountCardControllerTest, ResendWaitsSixtySecondsAfterEverySend) {
  registerAccount();
  const auto requests = [&] {
    return server_.requests().size();
  };
  // Two rounds show the 60-second wait starts again after each resend, not just after
  // registration.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(card().resendLabel(), QStringLiteral("Kodu Tekrar Gönder (60s)"));
    // 59 of the 60 seconds leave a countdown of 1, and the label shows that number.
    clock_.advance(59s);
    EXPECT_EQ(card().resendCountdown(), 1);
    EXPECT_EQ(card().resendLabel(), QStringLiteral("Kodu Tekrar Gönder (1s)"));
    EXPECT_FALSE(card().canResend());
    const auto before = requests();
    // A resend attempt during the wait sends no request.
    runTask(card().resendEmailCode());  // refused while counting
    EXPECT_EQ(requests(), before);
    // The sixtieth second brings the countdown to 0, re-enables resend and stops the clock's
    // timer.
    clock_.advance(1s);
    EXPECT_EQ(card().resendCountdown(), 0);
    EXPECT_EQ(clock_.activeTimers(), 0);  // the one-second timer stops at zero
    EXPECT_EQ(card().resendLabel(), QStringLiteral("Kodu Tekrar Gönder"));
    EXPECT_TRUE(card().canResend());
    runTask(card().resendEmailCode());
    EXPECT_EQ(requests(), before + 1);
    EXPECT_EQ(card().successText(), QStringLiteral("Yeni doğrulama kodu e-postanıza gönderildi."));
    // A resend that went through starts a new 60-second wait.
    EXPECT_EQ(card().resendCountdown(), 60);
  }
  card().backToOverview();  // "Sonra": the countdown stops with the view
  EXPECT_EQ(card().resendCountdown(), 0);
  EXPECT_EQ(clock_.activeTimers(), 0);
}

TEST_F(AccountCardControllerTest, ServiceFailuresShowTheirUserTexts) {
  // Offline rows point the manager at an address where no server answers; the other rows queue one
  // canned answer for a single endpoint, and the registration flag picks which form sends the
  // request.
  const struct {
    const char* label;
    bool offline;
    QString path;
    test::CannedAnswer answer;
    bool registration;
    QString expected;
  } cases[] = {
      {"offline login",
       true,
       {},
       {},
       false,
       QStringLiteral("Sunucuya bağlanılamadı. Lütfen internet bağlantınızı kontrol edin.")},
      {"offline registration",
       true,
       {},
       {},
       true,
       QStringLiteral("Sunucuya bağlanılamadı. Lütfen internet bağlantınızı kontrol edin.")},
      {"HTML page with 500",
       false,
       QStringLiteral("/v1/hesap/giris"),
       {500, "<html><body>Internal Server Error</body></html>", {}},
       false,
       QStringLiteral("İşlem sırasında bir hata oluştu: Sunucu işlemi reddetti (500).")},
      {"503 on registration",
       false,
       QStringLiteral("/v1/hesap/kayit"),
       {503, "{}", {}},
       true,
       QStringLiteral("İşlem sırasında bir hata oluştu: Sunucu işlemi reddetti (503).")},
      {"unknown account",
       false,
       QStringLiteral("/v1/hesap/giris"),
       {401, R"({"hata":"gecersiz_giris"})", {}},
       false,
       QStringLiteral("E-posta veya şifre hatalı.")},
      {"address taken",
       false,
       QStringLiteral("/v1/hesap/kayit"),
       {409, "{}", {}},
       true,
       QStringLiteral("Bu e-posta adresiyle zaten kayıtlı bir hesap var. Lütfen giriş yapın.")},
      {"rate limited",
       false,
       QStringLiteral("/v1/hesap/giris"),
       {429, "{}", {{"Retry-After", "30"}}},
       false,
       QStringLiteral("Çok fazla istek yapıldı. Lütfen 30 saniye bekleyin.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The loop restarts with either the dead address or the default server for each row.
    restart(c.offline ? deadAddress() : QString());
    if (!c.offline) server_.queueAnswer(c.path, c.answer);
    if (c.registration) {
      card().openRegistration();
      fill({{Input::email, email}, {Input::password, password}, {Input::passwordRepeat, password}});
      runTask(card().submitRegistration());
    } else {
      // login() uses the fixture's e-mail address, which has no account on this server, so only
      // the queued answer decides the outcome.
      login(password);
    }
    EXPECT_EQ(card().errorText(), c.expected);
    EXPECT_EQ(card().successText(), QString());
    EXPECT_FALSE(card().isBusy());
    EXPECT_FALSE(card().showsSignedInView());
    EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
    // notifications_ is never reset between rows, so 0 after every row means no failure fired the
    // notifier.
    EXPECT_EQ(notifications_, 0);
    // Clears anything a row may have stored so the next row starts from an empty device.
    freshDevice();
  }
}

// The signed-in view's own actions: verifying later, and switching the server copy off and on.
TEST_F(AccountCardControllerTest, SignedInActionsReportInTheCard) {
  registerAccount();
  card().backToOverview();
  ASSERT_TRUE(card().showsSignedInView());
  // Starting verification from the signed-in view leaves that view and starts a new 60-second
  // resend wait.
  runTask(card().startEmailVerification());
  EXPECT_EQ(card().mode(), Mode::verifyEmail);
  EXPECT_FALSE(card().showsSignedInView());
  EXPECT_EQ(card().resendCountdown(), 60);
  card().backToOverview();
  EXPECT_TRUE(card().showsSignedInView());

  // Deleting and then re-enabling the server copy updates both the session profile flag and the
  // server's record.
  runTask(card().deleteEscrow());
  EXPECT_EQ(card().successText(), QStringLiteral("Kurtarma kopyası sunucudan silindi."));
  EXPECT_FALSE(card().session()->profile.anahtarEmanetiVar);
  EXPECT_FALSE(server_.account(email)->anahtar.has_value());
  runTask(card().enableEscrow());
  EXPECT_EQ(card().successText(), QStringLiteral("Kurtarma kopyası sunucuya kaydedildi."));
  EXPECT_TRUE(card().session()->profile.anahtarEmanetiVar);
  EXPECT_TRUE(server_.account(email)->anahtar.has_value());

  // A queued 500 on the escrow endpoint makes the next delete fail.
  server_.queueAnswer(QStringLiteral("/v1/hesap/anahtar-emaneti"), {500, "{}", {}});
  runTask(card().deleteEscrow());
  EXPECT_EQ(card().errorText(),
            QStringLiteral("İşlem sırasında bir hata oluştu: Sunucu işlemi reddetti (500)."));
  // After that failure the profile still reports a server copy and the card stays signed in.
  EXPECT_TRUE(card().session()->profile.anahtarEmanetiVar);
  EXPECT_TRUE(card().showsSignedInView());
}

TEST_F(AccountCardControllerTest, LogoutWhileOfflineStillEndsTheSession) {
  registerAccount();
  card().backToOverview();
  // The restart keeps the stored session but points at an address that never answers.
  restart(deadAddress());
  ASSERT_TRUE(card().showsSignedInView());
  runTask(card().logout());
  // The logout request fails, yet no error is shown and the stored session is removed anyway.
  EXPECT_EQ(card().errorText(), QString());
  EXPECT_EQ(card().successText(), QStringLiteral("Oturum kapatıldı."));
  EXPECT_FALSE(card().showsSignedInView());
  EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
}

// Asked once per account on this device, and never for an account that has a server copy.
TEST_F(AccountCardControllerTest, TheEscrowQuestionComesOncePerAccount) {
  registerAccount();
  card().backToOverview();
  // Removing the server copy first means the logins below have no copy on the server.
  runTask(card().deleteEscrow());
  EXPECT_EQ(card().successText(), QStringLiteral("Kurtarma kopyası sunucudan silindi."));
  ASSERT_FALSE(server_.account(email)->anahtar.has_value());
  const struct {
    bool answer;
    int asked;
    bool copyAfter;
  } rounds[] = {{false, 1, false}, {true, 1, false}};
  for (const auto& round : rounds) {
    runTask(card().logout());
    escrowAnswer_ = round.answer;
    login(password);
    EXPECT_EQ(card().successText(), QStringLiteral("Giriş başarılı!"));
    EXPECT_EQ(escrowQuestions_, round.asked);
    EXPECT_EQ(server_.account(email)->anahtar.has_value(), round.copyAfter);
  }
  // Another account on the same device that said yes gets its copy.
  runTask(card().logout());
  // The question counter and answer are reset before a second account.
  escrowQuestions_ = 0;
  escrowAnswer_ = true;
  card().openRegistration();
  const QString other = QStringLiteral("kalfa@atolye.com");
  fill({{Input::email, other}, {Input::password, password}, {Input::passwordRepeat, password}});
  // Escrow is off on the server for this registration only, so the second account starts without a
  // server copy.
  server_.setKeyEscrowEnabled(false);  // registered without a server copy
  runTask(card().submitRegistration());
  server_.setKeyEscrowEnabled(true);
  runTask(card().logout());
  card().openLogin();
  fill({{Input::email, other}, {Input::password, password}});
  runTask(card().submitLogin());
  // A first login for this account asks once, and the yes answer uploads its copy.
  EXPECT_EQ(escrowQuestions_, 1);
  EXPECT_TRUE(server_.account(other)->anahtar.has_value());
  EXPECT_TRUE(card().session()->profile.anahtarEmanetiVar);
}

// Runs a reset for each way to keep or lose the vault; each case uses its own account, device
// state and new password.
TEST_F(AccountCardControllerTest, EveryPasswordResetPath) {
  enum class Path { deviceKey, serverCopy, recoveryWords, emptyVault };
  const struct {
    const char* label;
    Path path;
  } cases[] = {{"device key", Path::deviceKey},
               {"server copy", Path::serverCopy},
               {"recovery words", Path::recoveryWords},
               {"empty vault", Path::emptyVault}};
  // n numbers the account addresses and passwords so each case works on its own account.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString account = QStringLiteral("usta%1@atolye.com").arg(++n);
    const QString newPassword = QStringLiteral("Yeni-Parola-%1x").arg(n);
    freshDevice();
    restart();
    card().openRegistration();
    fill({{Input::email, account}, {Input::password, password}, {Input::passwordRepeat, password}});
    runTask(card().submitRegistration());
    card().backToOverview();
    QString phrase;
    // Both the recovery-words and empty-vault cases remove the server copy; only the
    // recovery-words case then creates a phrase.
    if (c.path == Path::recoveryWords || c.path == Path::emptyVault) runTask(card().deleteEscrow());
    if (c.path == Path::recoveryWords) {
      runTask(card().createRecoveryPhrase());
      phrase = card().shownPhrase()->phrase;
      card().setPhraseWrittenDown(true);
      ASSERT_TRUE(card().closeRecoveryPhrase());
    }
    // The master key before the reset, compared with the one after it.
    const QString oldKey = *stored(AccountManager::kMasterKeyKey);
    runTask(card().logout());
    // Only the device-key case keeps this device's stored key; the others reset from a device that
    // holds none.
    if (c.path != Path::deviceKey) freshDevice();
    restart();

    card().openLogin();
    card().openForgotPassword();
    card().setText(Input::email, account);
    runTask(card().requestResetCode());
    // The reset request moves to step 2 and starts the same 60-second resend wait as e-mail
    // verification.
    EXPECT_EQ(card().resetStep(), 2);
    EXPECT_EQ(card().successText(), QStringLiteral("Adres kayıtlı ve doğrulanmışsa kod gönderildi."));
    EXPECT_EQ(card().resendCountdown(), 60);
    card().setText(Input::resetCode, server_.resetCode(account));
    runTask(card().submitResetCode());
    ASSERT_EQ(card().errorText(), QString());
    EXPECT_EQ(card().resetStep(), 3);
    EXPECT_EQ(card().successText(), QString());
    // Step 3 reports which way to the vault exists: only one of the two flags is set, and neither
    // is set in the last two cases.
    EXPECT_EQ(card().resetHasDeviceKey(), c.path == Path::deviceKey);
    EXPECT_EQ(card().resetHasServerKey(), c.path == Path::serverCopy);

    fill({{Input::password, newPassword}, {Input::passwordRepeat, newPassword}});
    // Submitting with no words is refused; the phrase is then typed in upper case with newlines
    // and spaces around it, which the controller accepts.
    if (c.path == Path::recoveryWords) {
      runTask(card().completeReset());  // no words typed yet
      EXPECT_EQ(card().errorText(), QStringLiteral("Lütfen 24 kelimelik kurtarma anahtarınızı giriniz."));
      card().setText(Input::recoveryWords, QStringLiteral("\n ") + phrase.toUpper() + QStringLiteral("  \n"));
    }
    // Choosing not to use recovery words needs the empty-vault box ticked; the first attempt
    // without it is refused.
    if (c.path == Path::emptyVault) {
      card().setResetUsesRecoveryWords(false);
      runTask(card().completeReset());
      EXPECT_EQ(card().errorText(),
                QStringLiteral("Eski verilerin sunucuda saklanması ve yeni boş kasa açılması için "
                               "onay kutusunu işaretleyiniz."));
      card().setResetEmptyVaultConfirmed(true);
    }
    runTask(card().completeReset());
    EXPECT_EQ(card().errorText(), QString());
    EXPECT_EQ(card().mode(), Mode::login);
    EXPECT_EQ(card().successText(),
              QStringLiteral("Şifreniz değiştirildi, yeni şifrenizle giriş yapabilirsiniz."));
    // A completed reset returns to the login form at step 1 with the typed password cleared.
    EXPECT_EQ(card().resetStep(), 1);
    EXPECT_EQ(card().text(Input::password), QString());
    const QString keyAfter = *stored(AccountManager::kMasterKeyKey);
    // The master key stays the same on every path except the empty vault, which gets a new key.
    EXPECT_EQ(keyAfter == oldKey, c.path != Path::emptyVault);

    // The new password opens the account on a fresh device, with the same or the new vault.
    freshDevice();
    restart();
    // The wrong password is tried first, to show only the new one opens the account.
    login(QStringLiteral("wrong-password-1"), account);
    EXPECT_EQ(card().errorText(), QStringLiteral("E-posta veya şifre hatalı."));
    login(newPassword, account);
    EXPECT_EQ(card().errorText(), QString());
    // Logging in on a fresh device restores exactly the key the reset left behind.
    EXPECT_EQ(stored(AccountManager::kMasterKeyKey), keyAfter);
    runTask(card().logout());
  }
}

TEST_F(AccountCardControllerTest, AFailedResetRequestReadsLikeASuccessfulOne) {
  // A 500 on the reset-request endpoint still yields step 2 and the same text as a success, with
  // no error shown.
  server_.queueAnswer(QStringLiteral("/v1/hesap/sifre-sifirla-iste"), {500, "{}", {}});
  card().openForgotPassword();
  card().setText(Input::email, QStringLiteral("kimse@atolye.com"));
  runTask(card().requestResetCode());
  EXPECT_EQ(card().errorText(), QString());
  EXPECT_EQ(card().resetStep(), 2);
  EXPECT_EQ(card().successText(), QStringLiteral("Adres kayıtlı ve doğrulanmışsa kod gönderildi."));
  // "Geri" walks the steps back to the login form.
  card().resetBack();
  EXPECT_EQ(card().resetStep(), 1);
  card().resetBack();
  EXPECT_EQ(card().mode(), Mode::login);
}

TEST_F(AccountCardControllerTest, TheRecoveryPhraseIsShownOnceAndItsFlagOutlivesARestart) {
  registerAccount();
  card().backToOverview();
  EXPECT_FALSE(card().recoveryPhraseCreated());
  runTask(card().createRecoveryPhrase());
  ASSERT_EQ(card().errorText(), QString());
  EXPECT_EQ(card().mode(), Mode::recoveryConfirmation);
  EXPECT_FALSE(card().showsSignedInView());
  ASSERT_TRUE(card().shownPhrase().has_value());
  const RecoveryPhrase phrase = *card().shownPhrase();
  // The phrase has 24 words, and parsing its text gives back the same entropy it was built from.
  EXPECT_EQ(phrase.words.size(), 24);
  EXPECT_EQ(AccountCrypto::parseAndValidateRecoveryPhrase(phrase.phrase).entropy, phrase.entropy);
  // Creating the phrase also stores a wrapped copy on the server.
  EXPECT_TRUE(server_.account(email)->kurtarmaSarili.has_value());

  EXPECT_FALSE(card().closeRecoveryPhrase());  // not before the box is ticked
  EXPECT_EQ(card().mode(), Mode::recoveryConfirmation);
  card().setPhraseWrittenDown(true);
  EXPECT_TRUE(card().closeRecoveryPhrase());
  EXPECT_EQ(card().mode(), Mode::overview);
  EXPECT_FALSE(card().shownPhrase().has_value());
  // Closing forgets the shown phrase and clears the written-down tick for the next time.
  EXPECT_FALSE(card().phraseWrittenDown());
  EXPECT_EQ(card().successText(), QStringLiteral("24 kelimelik kurtarma anahtarınız başarıyla oluşturuldu."));
  EXPECT_TRUE(card().recoveryPhraseCreated());

  restart();
  // The created flag is stored per account, so it survives a restart but is false for a new
  // account on the same device.
  EXPECT_TRUE(card().recoveryPhraseCreated());
  // Another account on this device has not made one.
  runTask(card().logout());
  card().openRegistration();
  fill({{Input::email, QStringLiteral("kalfa@atolye.com")},
        {Input::password, password},
        {Input::passwordRepeat, password}});
  runTask(card().submitRegistration());
  EXPECT_FALSE(card().recoveryPhraseCreated());
}

// The copied phrase is taken off the clipboard after two minutes, unless something else was
// copied over it meanwhile.
TEST_F(AccountCardControllerTest, TheClipboardIsEmptiedAfterTwoMinutesOnlyWhileItHoldsThePhrase) {
  registerAccount();
  card().backToOverview();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const struct {
    const char* label;
    QString copiedMeanwhile;
    // The second row copies other text over the phrase after closing, which must survive the
    // clear.
    QString expectedAfter;  // empty: the phrase itself was removed
  } cases[] = {{"still the phrase", {}, {}},
               {"other text copied", QStringLiteral("PLA 1 kg siyah"), QStringLiteral("PLA 1 kg siyah")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    runTask(card().createRecoveryPhrase());
    const QString phrase = card().shownPhrase()->phrase;
    card().copyPhrase();
    EXPECT_EQ(clipboard->text(), phrase);
    EXPECT_EQ(card().successText(),
              QStringLiteral("24 kelimelik kurtarma anahtarı panoya kopyalandı (2 dakika "
                             "sonra panodan temizlenecektir)."));
    card().setPhraseWrittenDown(true);
    ASSERT_TRUE(card().closeRecoveryPhrase());
    if (!c.copiedMeanwhile.isEmpty()) clipboard->setText(c.copiedMeanwhile);
    // 119999 ms is one millisecond short of two minutes, so nothing is cleared yet and the clear
    // is still pending.
    clock_.advance(119999ms);
    EXPECT_EQ(clipboard->text(), c.copiedMeanwhile.isEmpty() ? phrase : c.copiedMeanwhile);
    EXPECT_TRUE(card().clipboardClearPending());
    // The last millisecond fires the clear: an unchanged clipboard is emptied, changed text stays.
    clock_.advance(1ms);
    EXPECT_EQ(clipboard->text(), c.expectedAfter);
    EXPECT_FALSE(card().clipboardClearPending());
  }
}

TEST_F(AccountCardControllerTest, PasswordChangeAndDeletionAnswerInsideTheirDialogs) {
  registerAccount();
  card().backToOverview();
  const QString newPassword = QStringLiteral("Yeni-Parola-22");
  // An empty failure means the change succeeded; rows run in order, so only the last one changes
  // the password.
  const struct {
    QString newPassword, repeat, current;
    std::optional<QString> failure;
  } changes[] = {
      {QStringLiteral("123456789"), QStringLiteral("123456789"), password,
       QStringLiteral("Yeni şifre en az 10 karakter olmalıdır.")},
      {newPassword, newPassword + QStringLiteral("x"), password, QStringLiteral("Yeni şifreler uyuşmuyor.")},
      {newPassword, newPassword, QStringLiteral("Yanlis-Parola-1"),
       QStringLiteral("E-posta veya şifre hatalı.")},
      {newPassword, newPassword, password, std::nullopt},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.newPassword.toStdString());
    // changePassword returns the error text for the dialog, or nothing on success, instead of
    // writing it to the card.
    EXPECT_EQ(runTask(card().changePassword(c.newPassword, c.repeat, c.current)), c.failure);
  }
  EXPECT_TRUE(card().showsSignedInView());

  const auto before = server_.requests().size();
  // An empty password is refused locally, with no request sent.
  EXPECT_EQ(runTask(card().deleteAccount(QString())), QStringLiteral("Lütfen şifrenizi girin."));
  EXPECT_EQ(server_.requests().size(), before);
  // The registration password no longer works after the change, so the account stays.
  EXPECT_EQ(runTask(card().deleteAccount(password)), QStringLiteral("E-posta veya şifre hatalı."));
  EXPECT_NE(server_.account(email), nullptr);
  const int notified = notifications_;
  // The new password deletes the account, signs out, removes the stored master key and fires the
  // notifier once more.
  EXPECT_EQ(runTask(card().deleteAccount(newPassword)), std::nullopt);
  EXPECT_EQ(server_.account(email), nullptr);
  EXPECT_EQ(card().successText(),
            QStringLiteral("Hesabınız ve sunucudaki tüm verileriniz başarıyla silindi."));
  EXPECT_FALSE(card().showsSignedInView());
  EXPECT_FALSE(card().deviceHasVaultKey());
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), std::nullopt);
  EXPECT_EQ(notifications_, notified + 1);
}

}  // namespace
}  // namespace plivan
