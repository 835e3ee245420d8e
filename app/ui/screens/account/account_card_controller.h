#pragma once

#include "core/account/account_crypto.h"
#include "core/account/auth_session.h"
#include "core/platform/secure_key_storage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

namespace plivan {

class AccountManager;
class Clock;
class ClockTimer;
class SyncUpdateNotifier;

enum class AccountCardMode {
  overview,
  registration,
  login,
  recoveryConfirmation,
  forgotPassword,
  verifyEmail
};

// The inputs the card keeps while a form is open.
enum class AccountInput { email, password, passwordRepeat, recoveryWords, emailCode, resetCode };

// The account card without widgets: its state, the checks of every form and the calls into the
// account manager. Every action sets a busy text, runs one manager operation and ends in a mode, a
// success text or the user text of the failure; `changed` tells the card to show the new state.
class AccountCardController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kResendSeconds = 60;
  static constexpr int kClipboardClearMs = 120 * 1000;
  static constexpr int kMinimumPasswordLength = 10;
  static inline const QString kDefaultBusyText = QStringLiteral("İşlem yapılıyor, lütfen bekleyin...");
  static inline const QString kRecoveryCreatedPrefix = QStringLiteral("recovery_created_");

  // Asks the user something and answers true for yes; the card shows a dialog.
  using Question = std::function<QCoro::Task<bool>()>;

  AccountCardController(AccountManager& manager, SyncUpdateNotifier& notifier, const Clock& clock,
                        QObject* parent = nullptr);
  ~AccountCardController() override;

  bool isLoaded() const { return loaded_; }
  bool isBusy() const { return busy_; }
  QString busyText() const { return busyText_.isEmpty() ? kDefaultBusyText : busyText_; }
  const QString& errorText() const { return error_; }
  const QString& successText() const { return success_; }
  AccountCardMode mode() const { return mode_; }
  bool deviceHasVaultKey() const { return deviceHasKey_; }
  const std::optional<AuthSession>& session() const;
  // The signed-in view stands unless a session is missing or a mode with its own view is open.
  bool showsSignedInView() const;
  QString text(AccountInput input) const { return inputs_[static_cast<int>(input)]; }
  int resendCountdown() const { return countdown_; }
  bool canResend() const { return countdown_ == 0 && !busy_; }
  QString resendLabel() const;
  int resetStep() const { return resetStep_; }
  bool resetHasDeviceKey() const { return resetDeviceKey_; }
  bool resetHasServerKey() const { return resetServerKey_.has_value(); }
  bool resetUsesRecoveryWords() const { return resetUseWords_; }
  bool resetEmptyVaultConfirmed() const { return resetConfirmed_; }
  bool recoveryPhraseCreated() const { return recoveryCreated_; }
  bool detailsExpanded() const { return detailsExpanded_; }
  const std::optional<RecoveryPhrase>& shownPhrase() const { return phrase_; }
  bool phraseWrittenDown() const { return writtenDown_; }
  bool clipboardClearPending() const;

  // What the user types or ticks; no check runs here.
  void setText(AccountInput input, const QString& text);
  void setResetUsesRecoveryWords(bool useWords);
  void setResetEmptyVaultConfirmed(bool confirmed);
  void setPhraseWrittenDown(bool writtenDown);
  void toggleDetails();
  // Asked after a login to an account without a server copy of the vault key.
  void setEscrowQuestion(Question question) { escrowQuestion_ = std::move(question); }

  // Mode switches of the buttons and links.
  void openRegistration();
  void openLogin();
  void backToOverview();
  void openForgotPassword();
  void resetBack();  // "Geri" of a reset step

  QCoro::Task<void> setUp();
  QCoro::Task<void> submitLogin();
  QCoro::Task<void> submitRegistration();
  QCoro::Task<void> submitEmailCode();
  QCoro::Task<void> resendEmailCode();
  QCoro::Task<void> startEmailVerification();  // "Doğrula" of the signed-in view
  QCoro::Task<void> requestResetCode();        // step 1, and the resend of step 2
  QCoro::Task<void> submitResetCode();
  QCoro::Task<void> completeReset();
  QCoro::Task<void> enableEscrow();
  QCoro::Task<void> deleteEscrow();
  QCoro::Task<void> createRecoveryPhrase();
  // Puts the shown phrase on the clipboard and empties it two minutes later if it still holds it.
  void copyPhrase();
  // Closes the phrase view; refused until the written-down box is ticked.
  bool closeRecoveryPhrase();
  QCoro::Task<void> logout();
  // The two dialogs: the failure text to show inside the dialog, or nothing on success.
  QCoro::Task<std::optional<QString>> changePassword(QString newPassword, QString repeat, QString current);
  QCoro::Task<std::optional<QString>> deleteAccount(QString password);

  // For the screenshot tour, which has no service to talk to: shows a mode (a reset step, a
  // phrase) with the inputs as they are, without running the flow that leads there.
  void stageForPictures(AccountCardMode mode, int resetStep = 1, std::optional<RecoveryPhrase> phrase = {});

 signals:
  void changed();
  // A short success message at the bottom of the window.
  void notice(const QString& text);

 private:
  void setMode(AccountCardMode mode);
  void clear();
  void wipeSecrets();
  void begin(const QString& busyText);
  void fail(const QString& errorText);
  void succeed(const QString& successText);
  void startCountdown();
  void stopCountdown();
  void tick();
  void clearClipboardIfPhrase();
  QCoro::Task<void> refreshRecoveryCreated();
  QCoro::Task<void> refreshDeviceKey();

  AccountManager& manager_;
  SyncUpdateNotifier& notifier_;
  SecureKeyStorage keyStore_;
  ClockTimer* countdownTimer_;
  ClockTimer* clipboardTimer_;
  Question escrowQuestion_;

  bool loaded_ = false;
  bool busy_ = false;
  QString busyText_;
  QString error_;
  QString success_;
  AccountCardMode mode_ = AccountCardMode::overview;
  bool deviceHasKey_ = false;
  std::array<QString, 6> inputs_;
  int countdown_ = 0;
  int resetStep_ = 1;
  bool resetDeviceKey_ = false;
  std::optional<crypto::SecretBytes> resetServerKey_;
  bool resetUseWords_ = true;
  bool resetConfirmed_ = false;
  bool recoveryCreated_ = false;
  bool detailsExpanded_ = false;
  std::optional<RecoveryPhrase> phrase_;
  bool writtenDown_ = false;
  // Only a digest of the copied phrase is kept, so the words are not held after their view closes.
  QByteArray copiedDigest_;
};

}  // namespace plivan
