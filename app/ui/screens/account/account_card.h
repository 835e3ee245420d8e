#pragma once

#include "ui/screens/account/account_card_controller.h"
#include "ui/widgets/plivan_card.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;

namespace plivan {

class AccountManager;
class BusySpinner;
class Clock;
class PasswordStrengthBar;
class PlivanButton;
class PlivanDialog;
class PlivanSwitch;
class PlivanTextField;
class SyncUpdateNotifier;

// "Hesap ve Üyelik": the optional account. Signed out it offers registration, login and the
// three-step password reset; signed in it shows the account with its server copy, the recovery
// phrase, password change, logout and deletion. The rules live in AccountCardController.
class AccountCard : public PlivanCard {
  Q_OBJECT

 public:
  // The view the card shows now.
  enum class View {
    loading,
    signedOut,
    login,
    registration,
    verifyEmail,
    forgotPassword,
    recovery,
    signedIn
  };

  AccountCard(AccountManager& manager, SyncUpdateNotifier& notifier, const Clock& clock,
              QWidget* parent = nullptr);

  AccountCardController& controller() { return controller_; }
  View view() const { return view_; }
  // The page of a view; its widgets are found by their accessible names.
  QWidget* page(View view) const { return pages_.value(static_cast<int>(view)); }
  QWidget* busyRow() const { return busyRow_; }
  QString busyText() const;
  QString errorText() const;
  QString successText() const;
  // The dialog the card has open (a question, a confirmation or an account dialog), or null.
  QDialog* openDialog() const { return dialog_; }
  // The question after a login to an account without a server copy: true for "Etkinleştir".
  QCoro::Task<bool> askEscrow();

 private:
  void build();
  QWidget* buildSignedOut();
  QWidget* buildLogin();
  QWidget* buildRegistration();
  QWidget* buildVerifyEmail();
  QWidget* buildForgotPassword();
  QWidget* buildRecovery();
  QWidget* buildSignedIn();
  PlivanTextField* boundField(AccountInput input, const QString& label, bool password = false);
  PlivanSwitch* visibilitySwitch(PlivanTextField* field);
  PlivanTextField* codeField(AccountInput input, const QString& label);
  void refresh();
  void refreshForgotPassword();
  void refreshRecovery();
  void refreshSignedIn();
  void confirmLogout();
  void confirmEscrowDeletion();
  void openChangePassword();
  void openDeleteAccount();
  void keepDialog(QDialog* dialog);

  AccountCardController controller_;
  View view_ = View::loading;
  AccountCardMode shownMode_ = AccountCardMode::overview;
  QList<QWidget*> pages_;
  QWidget* busyRow_ = nullptr;
  BusySpinner* busySpinner_ = nullptr;
  QLabel* busyLabel_ = nullptr;
  QLabel* errorBanner_ = nullptr;
  QLabel* successBanner_ = nullptr;
  QWidget* pageColumn_ = nullptr;
  QList<std::pair<AccountInput, PlivanTextField*>> fields_;
  QList<PlivanSwitch*> visibilitySwitches_;
  QList<PlivanButton*> resendButtons_;

  QLabel* registrationNote_ = nullptr;
  PasswordStrengthBar* registrationStrength_ = nullptr;
  QLabel* verifyNote_ = nullptr;

  QList<QWidget*> resetSteps_;
  QLabel* resetStep2Note_ = nullptr;
  PasswordStrengthBar* resetStrength_ = nullptr;
  QWidget* resetKnownKeyBox_ = nullptr;
  QLabel* resetKnownKeyText_ = nullptr;
  QWidget* resetChoiceBox_ = nullptr;
  QPushButton* resetWordsChoice_ = nullptr;
  QPushButton* resetNewVaultChoice_ = nullptr;
  QWidget* resetWordsArea_ = nullptr;
  QWidget* resetNewVaultArea_ = nullptr;
  QCheckBox* resetConfirmBox_ = nullptr;

  QList<QLabel*> phraseTiles_;
  QCheckBox* writtenDownBox_ = nullptr;
  PlivanButton* closePhraseButton_ = nullptr;

  QLabel* accountEmail_ = nullptr;
  QLabel* emailStatus_ = nullptr;
  PlivanButton* verifyButton_ = nullptr;
  QLabel* verifyHint_ = nullptr;
  QLabel* escrowStatus_ = nullptr;
  PlivanButton* escrowEnableButton_ = nullptr;
  PlivanButton* escrowDeleteButton_ = nullptr;
  QLabel* recoveryStatus_ = nullptr;
  PlivanButton* recoveryButton_ = nullptr;
  QPushButton* detailsToggle_ = nullptr;
  QWidget* detailsBox_ = nullptr;
  QLabel* accountIdLine_ = nullptr;
  QLabel* vaultIdLine_ = nullptr;

  QPointer<QDialog> dialog_;
};

}  // namespace plivan
