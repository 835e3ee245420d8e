/*
 * Tests AccountCard through its real Qt widgets: buttons and text fields are found by their
 * visible text or label, clicked and typed into with QTest, and the test then waits on the event
 * loop until the controller's asynchronous work ends. open() builds a shown card over a new
 * manager and waits until it leaves the loading view; with freshDevice() first, it mimics another
 * device. Shared checks require every reachable control to have an accessible name and every
 * password or phrase box to be empty afterwards. The last two tests place the card inside
 * AccountScreen and the main window.
 */
#include "ui/screens/account/account_card.h"

#include "account_fixture.h"
#include "core/app_services.h"
#include "support/run_task.h"
#include "ui/screens/account/account_screen.h"
#include "ui/screens/account/change_password_dialog.h"
#include "ui/screens/account/delete_account_dialog.h"
#include "ui/screens/account/password_strength_bar.h"
#include "ui/screens/main/main_layout.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_dialog.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

// Lets GoogleTest print QString values in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan {
namespace {

using namespace std::chrono_literals;
using View = AccountCard::View;

class AccountCardTest : public test::AccountFixture {
 protected:
  // The card is destroyed before the fixture tears down the manager, notifier and clock it was
  // built over.
  void TearDown() override {
    card_.reset();
    AccountFixture::TearDown();
  }

  // A new card over a new manager on the same device, shown and set up.
  AccountCard& open() {
    card_.reset();
    newManager();
    card_ = std::make_unique<AccountCard>(manager(), notifier_, clock_);
    // The card is shown and waited for, because visibleChild only finds widgets visible to the
    // window.
    card_->resize(720, 1400);
    card_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(card_.get()));
    // Waits up to five seconds for the card to leave the loading view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card_->view() != View::loading; }, 5000));
    return *card_;
  }
  AccountCard& card() { return *card_; }

  // Returns the first matching descendant visible to the window, so a label repeated on a hidden
  // page is skipped, or null when none matches.
  template <typename T>
  static T* visibleChild(QWidget* root, const std::function<bool(T*)>& matches) {
    for (T* child : root->findChildren<T*>()) {
      if (child->isVisibleTo(root->window()) && matches(child)) return child;
    }
    return nullptr;
  }
  // Matches the accessible name as well as the text, so buttons without visible text can be found.
  QAbstractButton* button(const QString& text, QWidget* root = nullptr) {
    auto* found = visibleChild<QAbstractButton>(root ? root : card_.get(), [&](QAbstractButton* b) {
      return b->text() == text || b->accessibleName() == text;
    });
    // EXPECT records a missing button but still returns null, leaving the ASSERT in click() to
    // stop that click.
    EXPECT_NE(found, nullptr) << text.toStdString();
    return found;
  }
  PlivanTextField* field(const QString& label, QWidget* root = nullptr) {
    auto* found = visibleChild<PlivanTextField>(root ? root : card_.get(),
                                                [&](PlivanTextField* f) { return f->label() == label; });
    EXPECT_NE(found, nullptr) << label.toStdString();
    return found;
  }
  static void click(QAbstractButton* target) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
  }
  // Clears the field with select-all and Backspace, then sends each character as its own key
  // event, so input filters see the text as a person would type it.
  static void type(PlivanTextField* target, const QString& text) {
    ASSERT_NE(target, nullptr);
    QLineEdit* edit = target->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar character : text) {
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
  }
  // Up to 30 seconds, since key preparation runs off the UI thread and can take that long.
  void waitIdle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card_->controller().isBusy(); }, 30000));
  }
  // Polls the card's open dialog until it is a visible D; returns null, with a failed expectation,
  // if none appears in 30 seconds.
  template <typename D>
  D* waitForDialog() {
    D* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          found = qobject_cast<D*>(card_->openDialog());
          return found != nullptr && found->isVisible();
        },
        30000));
    return found;
  }
  // Every text box, button and box a person can reach has a name a screen reader reads out, and
  // a password box says it is one.
  void expectNamed() {
    for (QWidget* widget : card_->findChildren<QWidget*>()) {
      // Hidden pages and their controls are skipped; only buttons, line edits and multi-line edits
      // are checked.
      if (!widget->isVisibleTo(card_.get())) continue;
      if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
          !qobject_cast<QPlainTextEdit*>(widget)) {
        continue;
      }
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      ASSERT_NE(accessible, nullptr);
      EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
          << widget->metaObject()->className() << " in view " << static_cast<int>(card_->view());
      // A line edit in password mode must also report itself as a password box to accessibility.
      if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->echoMode() == QLineEdit::Password) {
        EXPECT_TRUE(accessible->state().passwordEdit);
      }
    }
  }
  // No password, code or phrase is left in any text box of the card.
  void expectNoTypedSecrets() {
    for (PlivanTextField* f : card_->findChildren<PlivanTextField*>()) {
      // Plain line edits such as the e-mail box may keep their text; only password-mode and
      // multi-line fields must be empty.
      if (f->lineEdit() && f->lineEdit()->echoMode() == QLineEdit::Password) {
        EXPECT_EQ(f->text(), QString()) << f->label().toStdString();
      }
      if (f->textEdit()) {
        EXPECT_EQ(f->text(), QString()) << f->label().toStdString();
      }
    }
  }
  // Registers through the form with the fixture's password and requires the card to end on the
  // verification view.
  void signUp(const QString& who) {
    click(button(QStringLiteral("Üye Ol")));
    type(field(QStringLiteral("E-posta Adresi")), who);
    type(field(QStringLiteral("Şifre (En az 10 karakter)")), password);
    type(field(QStringLiteral("Şifre Tekrarı")), password);
    click(button(QStringLiteral("Kayıt Ol")));
    waitIdle();
    ASSERT_EQ(card().view(), View::verifyEmail) << card().errorText().toStdString();
  }

  std::unique_ptr<AccountCard> card_;
};

TEST_F(AccountCardTest, RegisterVerifyLogoutAndLoginThroughTheCard) {
  open();
  EXPECT_EQ(card().title(), QStringLiteral("Hesap ve Üyelik"));
  EXPECT_EQ(card().view(), View::signedOut);
  expectNamed();
  click(button(QStringLiteral("Üye Ol")));
  ASSERT_EQ(card().view(), View::registration);
  expectNamed();
  PlivanTextField* mail = field(QStringLiteral("E-posta Adresi"));
  EXPECT_EQ(mail->lineEdit()->placeholderText(), QStringLiteral("ornek@atolye.com"));
  // A device without a vault key has no existing data to tie to the account.
  EXPECT_EQ(
      visibleChild<QLabel>(card().page(View::registration),
                           [](QLabel* l) { return l->text().startsWith(QStringLiteral("Mevcut eşitleme")); }),
      nullptr);
  type(mail, email);
  PlivanTextField* secret = field(QStringLiteral("Şifre (En az 10 karakter)"));
  // Three characters give the weak rating with a 3/10 length counter.
  type(secret, QStringLiteral("abc"));
  auto* strength = card().page(View::registration)->findChild<PasswordStrengthBar*>();
  EXPECT_EQ(strength->ratingText(), QStringLiteral("Şifre Gücü: Zayıf (en az 10 karakter)"));
  EXPECT_EQ(strength->lengthText(), QStringLiteral("3/10 karakter"));
  type(secret, password);
  EXPECT_EQ(strength->ratingText(), QStringLiteral("Şifre Gücü: Güçlü şifre"));
  type(field(QStringLiteral("Şifre Tekrarı")), password);
  click(button(QStringLiteral("Kayıt Ol")));
  // Argon2id runs off the UI thread: the card shows it is busy and takes no input meanwhile.
  EXPECT_EQ(card().busyText(), QStringLiteral("Kasa anahtarları hazırlanıyor ve hesap oluşturuluyor..."));
  // The registration page is disabled while the request runs.
  EXPECT_FALSE(card().page(View::registration)->isEnabled());
  waitIdle();
  ASSERT_EQ(card().view(), View::verifyEmail);
  expectNamed();
  expectNoTypedSecrets();
  EXPECT_EQ(card().successText(),
            QStringLiteral("Hesabınız oluşturuldu. E-postanıza 6 haneli doğrulama kodu gönderildi."));
  EXPECT_EQ(notifications_, 1);
  // The resend button stays disabled until the fake clock moves the full 60 seconds.
  QAbstractButton* resend = button(QStringLiteral("Kodu Tekrar Gönder (60s)"));
  ASSERT_NE(resend, nullptr);
  EXPECT_FALSE(resend->isEnabled());
  clock_.advance(60s);
  EXPECT_EQ(resend->text(), QStringLiteral("Kodu Tekrar Gönder"));
  EXPECT_TRUE(resend->isEnabled());

  PlivanTextField* code = field(QStringLiteral("6 Haneli Doğrulama Kodu"));
  type(code, QStringLiteral("12a34-5678"));  // only digits, at most six
  EXPECT_EQ(code->text(), QStringLiteral("123456"));
  type(code, server_.verificationCode(email));
  click(button(QStringLiteral("Kodu Doğrula")));
  waitIdle();
  ASSERT_EQ(card().view(), View::signedIn);
  expectNamed();
  EXPECT_EQ(card().successText(), QStringLiteral("E-posta adresiniz başarıyla doğrulandı!"));
  QWidget* signedIn = card().page(View::signedIn);
  const auto shows = [&](const QString& text) {
    return visibleChild<QLabel>(signedIn, [&](QLabel* l) { return l->text() == text; }) != nullptr;
  };
  EXPECT_TRUE(shows(email));
  EXPECT_TRUE(shows(QStringLiteral("Doğrulandı")));
  EXPECT_TRUE(shows(QStringLiteral("Kurtarma kopyası: Sunucuda var")));
  // The linked vault id is hidden until the details button is pressed.
  EXPECT_FALSE(shows(QStringLiteral("Bağlı Kasa: ") + server_.account(email)->kasaId));
  click(button(QStringLiteral("Ayrıntılar")));
  EXPECT_TRUE(shows(QStringLiteral("Bağlı Kasa: ") + server_.account(email)->kasaId));
  EXPECT_TRUE(shows(QStringLiteral("Hesap Kimliği: ") + server_.account(email)->hesapId));
  EXPECT_NE(button(QStringLiteral("Ayrıntıları Gizle")), nullptr);

  click(button(QStringLiteral("Çıkış Yap")));
  auto* confirm = waitForDialog<PlivanDialog>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->title(), QStringLiteral("Çıkış Yap"));
  // The button is looked up inside the dialog, because the card has one with the same text.
  click(button(QStringLiteral("Çıkış Yap"), confirm));
  waitIdle();
  EXPECT_EQ(card().view(), View::signedOut);
  EXPECT_EQ(card().successText(), QStringLiteral("Oturum kapatıldı."));
  click(button(QStringLiteral("Üye Ol")));  // this device now holds the vault: the form says it is kept
  EXPECT_NE(
      visibleChild<QLabel>(card().page(View::registration),
                           [](QLabel* l) { return l->text().startsWith(QStringLiteral("Mevcut eşitleme")); }),
      nullptr);
  click(button(QStringLiteral("Geri")));

  freshDevice();
  open();
  click(button(QStringLiteral("Giriş Yap")));
  ASSERT_EQ(card().view(), View::login);
  expectNamed();
  type(field(QStringLiteral("E-posta Adresi")), email);
  PlivanTextField* loginPassword = field(QStringLiteral("Şifre"));
  type(loginPassword, password);
  EXPECT_EQ(loginPassword->lineEdit()->echoMode(), QLineEdit::Password);
  // The eye button switches the password box to plain text.
  click(button(QStringLiteral("Şifreyi göster")));
  EXPECT_EQ(loginPassword->lineEdit()->echoMode(), QLineEdit::Normal);
  // Return in the password box submits the login form.
  QTest::keyClick(loginPassword->lineEdit(), Qt::Key_Return);
  waitIdle();
  EXPECT_EQ(card().view(), View::signedIn);
  EXPECT_EQ(card().successText(), QStringLiteral("Giriş başarılı!"));
  expectNoTypedSecrets();
  EXPECT_TRUE(card().controller().deviceHasVaultKey());
}

// A workshop's own server is named under the card's title; the program's own servers are not.
TEST_F(AccountCardTest, AnOwnServerIsNamedUnderTheTitle) {
  EXPECT_TRUE(open().subtitle().isEmpty());
  card_.reset();
  // A manager for a workshop's own server; declared before ownCard, it is destroyed after the
  // card.
  AccountManager own(clock_, ServiceEndpoints::ownServerAt(QStringLiteral("https://127.0.0.1:9443")));
  AccountCard ownCard(own, notifier_, clock_);
  ownCard.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ownCard.view() != View::loading; }, 5000));
  EXPECT_EQ(ownCard.subtitle(), QStringLiteral("Özel sunucu"));
  EXPECT_NE(visibleChild<QLabel>(
                &ownCard, [](QLabel* label) { return label->text() == QStringLiteral("Özel sunucu"); }),
            nullptr);
}

TEST_F(AccountCardTest, TheStrengthBarFollowsTheRating) {
  PasswordStrengthBar bar;
  const struct {
    const char* typed;
    // Rows show nine characters keep the length counter, ten lower-case letters are still weak,
    // and twelve characters with upper case, lower case and digits reach strong while the same
    // length without an upper-case letter stays medium.
    const char* rating;  // empty: the bar is hidden
    const char* length;
    double fraction;
  } cases[] = {
      {"", "", "", 0},
      {"Abcdefgh1", "Şifre Gücü: Zayıf (en az 10 karakter)", "9/10 karakter", 1.0 / 3},
      {"abcdefghij", "Şifre Gücü: Zayıf (en az 10 karakter)", "", 1.0 / 3},
      {"abcdefghi1", "Şifre Gücü: Orta (büyük/küçük harf, rakam)", "", 2.0 / 3},
      {"Abcdefghi12", "Şifre Gücü: Orta (büyük/küçük harf, rakam)", "", 2.0 / 3},
      {"Abcdefghi123", "Şifre Gücü: Güçlü şifre", "", 1.0},
      {"abcdefghi123", "Şifre Gücü: Orta (büyük/küçük harf, rakam)", "", 2.0 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The fraction is the filled share of the bar: one, two or three thirds.
    bar.setPassword(QString::fromUtf8(c.typed));
    // The bar hides itself exactly when there is no rating text.
    EXPECT_EQ(bar.isHidden(), *c.rating == '\0');
    EXPECT_EQ(bar.ratingText(), QString::fromUtf8(c.rating));
    EXPECT_EQ(bar.lengthText(), QString::fromUtf8(c.length));
    EXPECT_DOUBLE_EQ(bar.fraction(), c.fraction);
  }
}

// The question after a login cannot be waved away: only its two buttons answer it.
TEST_F(AccountCardTest, TheEscrowQuestionIsAnsweredOnlyByItsButtons) {
  open();
  // Registering with escrow off leaves the account without a server copy, so the next login asks
  // the question.
  server_.setKeyEscrowEnabled(false);
  signUp(email);
  server_.setKeyEscrowEnabled(true);
  // Skips verification for now and returns to the signed-in view.
  click(button(QStringLiteral("Sonra")));
  ASSERT_EQ(card().view(), View::signedIn);
  click(button(QStringLiteral("Çıkış Yap")));
  click(button(QStringLiteral("Çıkış Yap"), waitForDialog<PlivanDialog>()));
  waitIdle();
  click(button(QStringLiteral("Giriş Yap")));
  type(field(QStringLiteral("E-posta Adresi")), email);
  type(field(QStringLiteral("Şifre")), password);
  click(button(QStringLiteral("Giriş Yap")));
  auto* question = waitForDialog<PlivanDialog>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->title(), QStringLiteral("Kurtarma Kopyası (Emanet)"));
  // Neither Escape nor close() dismisses the question; it stays visible.
  QTest::keyClick(question, Qt::Key_Escape);
  question->close();
  EXPECT_TRUE(question->isVisible());
  EXPECT_EQ(card().successText(), QString());  // the login is not done until the question is answered
  // Choosing enable finishes the login and uploads the server copy.
  click(button(QStringLiteral("Etkinleştir"), question));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return card().successText() == QStringLiteral("Giriş başarılı!"); }, 30000));
  EXPECT_EQ(card().view(), View::signedIn);
  EXPECT_TRUE(server_.account(email)->anahtar.has_value());
  EXPECT_NE(visibleChild<QLabel>(
                card().page(View::signedIn),
                [](QLabel* l) { return l->text() == QStringLiteral("Kurtarma kopyası: Sunucuda var"); }),
            nullptr);
}

TEST_F(AccountCardTest, ThePhraseViewClosesOnlyAfterTheBoxIsTickedAndForgetsTheWords) {
  open();
  signUp(email);
  click(button(QStringLiteral("Sonra Doğrula")));
  click(button(QStringLiteral("24 Kelimelik Kurtarma Anahtarı Oluştur")));
  waitIdle();
  ASSERT_EQ(card().view(), View::recovery);
  expectNamed();
  QWidget* view = card().page(View::recovery);
  const QStringList words = card().controller().shownPhrase()->words;
  // Checks the first and last numbered tiles, shown as number, dot, space, word.
  for (int i : {0, 23}) {
    const QString tile = QString::number(i + 1) + QStringLiteral(". ") + words[i];
    EXPECT_NE(visibleChild<QLabel>(view, [&](QLabel* l) { return l->text() == tile; }), nullptr) << i;
  }
  // The close button stays hidden until the written-down box is ticked.
  EXPECT_EQ(
      visibleChild<QAbstractButton>(
          view, [](QAbstractButton* b) { return b->text() == QStringLiteral("Yazdım ve Sakladım (Kapat)"); }),
      nullptr);
  click(button(QStringLiteral("24 kelimelik kurtarma anahtarımı güvenli bir yere yazdım ve sakladım.")));
  click(button(QStringLiteral("Yazdım ve Sakladım (Kapat)")));
  ASSERT_EQ(card().view(), View::signedIn);
  EXPECT_EQ(card().successText(), QStringLiteral("24 kelimelik kurtarma anahtarınız başarıyla oluşturuldu."));
  QWidget* signedIn = card().page(View::signedIn);
  EXPECT_NE(
      visibleChild<QLabel>(signedIn, [](QLabel* l) { return l->text() == QStringLiteral("Oluşturuldu"); }),
      nullptr);
  // Once a phrase exists, the create button is gone from the signed-in view.
  EXPECT_EQ(visibleChild<QAbstractButton>(signedIn,
                                          [](QAbstractButton* b) {
                                            return b->text() ==
                                                   QStringLiteral("24 Kelimelik Kurtarma Anahtarı Oluştur");
                                          }),
            nullptr);
  // After closing, no label on the recovery page still ends with any of three sampled words.
  for (QLabel* label : view->findChildren<QLabel*>()) {
    for (const QString& word : {words[0], words[11], words[23]}) {
      EXPECT_FALSE(label->text().endsWith(QStringLiteral(". ") + word)) << word.toStdString();
    }
  }
  // After a restart the account still shows that its phrase exists.
  open();
  EXPECT_NE(visibleChild<QLabel>(card().page(View::signedIn),
                                 [](QLabel* l) { return l->text() == QStringLiteral("Oluşturuldu"); }),
            nullptr);
}

TEST_F(AccountCardTest, AWrongCurrentPasswordKeepsTheChangeDialogOpenWithTheMessage) {
  open();
  signUp(email);
  click(button(QStringLiteral("Sonra")));
  click(button(QStringLiteral("Şifre Değiştir")));
  auto* dialog = waitForDialog<ChangePasswordDialog>();
  ASSERT_NE(dialog, nullptr);
  // All three boxes of the change dialog hide what is typed.
  for (PlivanTextField* f : {dialog->currentField(), dialog->newField(), dialog->repeatField()}) {
    EXPECT_EQ(f->lineEdit()->echoMode(), QLineEdit::Password);
  }
  type(dialog->currentField(), QStringLiteral("Yanlis-Parola-1"));
  type(dialog->newField(), QStringLiteral("Yeni-Parola-22"));
  type(dialog->repeatField(), QStringLiteral("Yeni-Parola-22"));
  click(dialog->submitButton());
  EXPECT_FALSE(dialog->cancelButton()->isEnabled());  // both buttons wait for the answer
  EXPECT_FALSE(dialog->submitButton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isRunning(); }, 30000));
  // A wrong current password keeps the dialog open with the error and submit enabled again.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->errorText(), QStringLiteral("E-posta veya şifre hatalı."));
  EXPECT_TRUE(dialog->submitButton()->isEnabled());

  // Only the current password is retyped; the new password and its repeat are kept from the first
  // try.
  type(dialog->currentField(), password);
  click(dialog->submitButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return card().openDialog() == nullptr || !card().openDialog()->isVisible(); }, 30000));
  // Success is shown as a bottom message over the card.
  BottomMessage* notice = BottomMessage::current(&card());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), QStringLiteral("Şifreniz başarıyla değiştirildi."));
}

TEST_F(AccountCardTest, DeletingTheAccountNeedsTheTickAndThePassword) {
  open();
  signUp(email);
  click(button(QStringLiteral("Sonra")));
  click(button(QStringLiteral("Hesabı Sil")));
  auto* dialog = waitForDialog<DeleteAccountDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("Hesabı Kalıcı Olarak Sil"));
  // The delete button is enabled only after the confirmation box is ticked.
  EXPECT_FALSE(dialog->confirmBox()->isChecked());
  EXPECT_FALSE(dialog->deleteButton()->isEnabled());
  click(dialog->confirmBox());
  EXPECT_TRUE(dialog->deleteButton()->isEnabled());
  const auto before = server_.requests().size();
  click(dialog->deleteButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isRunning(); }, 30000));
  // An empty password is refused inside the dialog without a request, and the dialog stays open.
  EXPECT_EQ(dialog->errorText(), QStringLiteral("Lütfen şifrenizi girin."));
  EXPECT_EQ(server_.requests().size(), before);
  EXPECT_TRUE(dialog->isVisible());

  type(dialog->passwordField(), password);
  click(dialog->deleteButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return card().view() == View::signedOut; }, 30000));
  EXPECT_EQ(card().successText(),
            QStringLiteral("Hesabınız ve sunucudaki tüm verileriniz başarıyla silindi."));
  EXPECT_EQ(server_.account(email), nullptr);
}

// The three reset steps through the card; the last one without device key or server copy offers
// the two ways to the vault. A button pressed through the accessibility bus acts like a click.
TEST_F(AccountCardTest, TheResetStepsOfferTheWaysToTheVault) {
  open();
  // Registering without a server copy, then resetting on a fresh device, leaves neither a device
  // key nor a server copy at step 3.
  server_.setKeyEscrowEnabled(false);
  signUp(email);
  server_.setKeyEscrowEnabled(true);
  click(button(QStringLiteral("Sonra")));
  click(button(QStringLiteral("Çıkış Yap")));
  click(button(QStringLiteral("Çıkış Yap"), waitForDialog<PlivanDialog>()));
  waitIdle();
  freshDevice();
  open();

  QAbstractButton* login = button(QStringLiteral("Giriş Yap"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(login);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  // Pressing through the accessibility interface opens the login view just like a mouse click.
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(QTest::qWaitFor([&] { return card().view() == View::login; }, 5000));
  click(button(QStringLiteral("Şifremi Unuttum")));
  ASSERT_EQ(card().view(), View::forgotPassword);
  expectNamed();
  type(field(QStringLiteral("E-posta Adresi")), email);
  click(button(QStringLiteral("Doğrulama Kodu Gönder")));
  waitIdle();
  ASSERT_EQ(card().controller().resetStep(), 2);
  expectNamed();
  // Step 2 starts the resend button disabled with its 60-second wait.
  EXPECT_FALSE(button(QStringLiteral("Kodu Tekrar Gönder (60s)"))->isEnabled());
  type(field(QStringLiteral("6 Haneli Sıfırlama Kodu")), server_.resetCode(email));
  click(button(QStringLiteral("Kodu Doğrula")));
  waitIdle();
  ASSERT_EQ(card().controller().resetStep(), 3);
  expectNamed();
  QAbstractButton* words = button(QStringLiteral("24 kelimem var"));
  QAbstractButton* fresh = button(QStringLiteral("Kelimelerim yok"));
  // Recovery words are the default choice and show the phrase box; the two choices exclude each
  // other.
  EXPECT_TRUE(words->isChecked());
  EXPECT_NE(field(QStringLiteral("24 Kelimelik Kurtarma Anahtarı")), nullptr);
  click(fresh);
  EXPECT_TRUE(fresh->isChecked());
  EXPECT_FALSE(words->isChecked());
  type(field(QStringLiteral("Yeni Şifre (En az 10 karakter)")), QStringLiteral("Yeni-Parola-22"));
  type(field(QStringLiteral("Yeni Şifre Tekrar")), QStringLiteral("Yeni-Parola-22"));
  // The first submit without the empty-vault box is refused with the confirmation text.
  click(button(QStringLiteral("Şifreyi Değiştir ve Tamamla")));
  EXPECT_EQ(card().errorText(),
            QStringLiteral("Eski verilerin sunucuda saklanması ve yeni boş kasa açılması için "
                           "onay kutusunu işaretleyiniz."));
  click(button(
      QStringLiteral("Eski verilerimin sunucuda saklanmasını ve yeni boş kasa açılmasını onaylıyorum.")));
  click(button(QStringLiteral("Şifreyi Değiştir ve Tamamla")));
  waitIdle();
  EXPECT_EQ(card().view(), View::login);
  EXPECT_EQ(card().successText(),
            QStringLiteral("Şifreniz değiştirildi, yeni şifrenizle giriş yapabilirsiniz."));
  expectNoTypedSecrets();
}

TEST_F(AccountCardTest, TheScreenStacksTheAccountCardOverTheSyncCard) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // PLIVAN_DB_PATH is pointed at a file in the temporary folder before AppServices is built.
  qputenv("PLIVAN_DB_PATH", folder.filePath(QStringLiteral("plivan.db")).toUtf8());
  AppServices services(clock_);
  auto* syncCard = new QLabel(QStringLiteral("Cihazlar Arası Eşitleme"));
  // The screen receives the sync card; the last check below shows it ends up inside the scroll
  // area's widget.
  AccountScreen screen(services, manager(), syncCard);
  screen.show();
  EXPECT_EQ(screen.title()->text(), QStringLiteral("Hesap ve Üyelik"));
  const struct {
    int width;
    int padding;
  } widths[] = {{859, 16}, {860, 24}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.width);
    screen.resize(w.width, 900);
    // A zero wait lets the queued resize and layout run before geometry is read.
    QTest::qWait(0);
    EXPECT_EQ(screen.padding(), w.padding);
    EXPECT_EQ(screen.accountCard()->geometry().left(), w.padding);
    // The account card lies below the title and above the sync card.
    EXPECT_LT(screen.accountCard()->geometry().bottom(), syncCard->geometry().top());
    EXPECT_GT(screen.accountCard()->geometry().top(), screen.title()->geometry().bottom());
  }
  EXPECT_EQ(screen.syncCard(), syncCard);
  EXPECT_TRUE(screen.scrollArea()->widget()->isAncestorOf(syncCard));
}

// "Hesap" in the window opens the account screen over the program's own account.
TEST_F(AccountCardTest, TheWindowPlacesTheAccountScreenAtHesap) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  qputenv("PLIVAN_DB_PATH", folder.filePath(QStringLiteral("plivan.db")).toUtf8());
  AppServices services(clock_);
  PlivanApp window(services, [] {});
  window.show();
  // Index 4 is the Hesap entry of the main layout.
  window.mainLayout()->setCurrentIndex(4);
  auto* screen = qobject_cast<AccountScreen*>(window.mainLayout()->currentScreen());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->accountCard()->view() == View::signedOut; }, 5000));
  // The card's controller uses the very session object held by the application's account service,
  // not a copy.
  EXPECT_EQ(&screen->accountCard()->controller().session(), &services.account.currentSession());
}

}  // namespace
}  // namespace plivan
