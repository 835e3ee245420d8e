/*
 * Drives the sync card through its widgets against in-process test servers, checking the texts,
 * dialogs, stored key and database rows each action leaves behind. Each test builds one or more
 * Device values through the fixture's device helper, which opens a database, wires a notifier
 * counter and waits until the card has loaded and finished any run it started on showing. The
 * process-wide key store is cleared in SetUp, so a test decides whether a key exists before the
 * first card appears. Server failures are queued on the test server before the action that should
 * hit them, because each queued failure is used up by one matching request.
 */
#include "ui/screens/sync/sync_card.h"

#include "core/sync/sync_client_service.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_metadata.h"
#include "core/sync/sync_test_rows.h"
#include "core/sync/sync_update_notifier.h"
#include "support/loopback_http.h"
#include "support/run_task.h"
#include "support/test_clock.h"
#include "sync_test_server.h"
#include "ui/screens/sync/sync_dialogs.h"
#include "ui/screens/sync/sync_status_glyph.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"
#include "ui/widgets/qr_display.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

// Lets gtest print QString values in failed expectations as quoted text instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan {
namespace {

using test::putPrinter;
using test::runTask;
using test::SyncTestServer;
using Failure = SyncTestServer::Failure;
using Kind = BottomMessage::Kind;

// Every literal here is UTF-8 with Turkish letters, so this converts through fromUtf8 rather than
// Latin-1.
QString q(const char* text) {
  return QString::fromUtf8(text);
}

// Spins the Qt event loop until the condition holds or the time runs out, so network replies and
// queued signals get delivered meanwhile; the result is false on timeout.
bool waitFor(const std::function<bool()>& condition, int ms = 8000) {
  return QTest::qWaitFor(condition, ms);
}

// The house button of `owner` (card or dialog) with this label.
PlivanButton* button(QWidget* owner, const char* text) {
  for (PlivanButton* candidate : owner->findChildren<PlivanButton*>()) {
    // Only buttons visible within the owner count, so a same-labelled button in a hidden view of
    // the card is skipped; the first match wins and nullptr means none was found.
    if (candidate->text() == q(text) && candidate->isVisibleTo(owner)) return candidate;
  }
  return nullptr;
}

void click(QAbstractButton* target) {
  // A fatal gtest assertion inside a void helper returns from this helper only, so the calling
  // test keeps running after a missing button.
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton);
}

std::optional<QString> storedKey() {
  // runTask blocks until the asynchronous read finishes; the tests compare the result with
  // std::nullopt to mean no key is stored.
  return runTask(SecureKeyStorage().readKey(SyncClientService::kMasterKeyName));
}

// A key of `bytes` random bytes in the text form a user copies.
QString keyOfLength(int bytes) {
  // The bytes follow a fixed pattern (byte 0 is 11, byte 1 is 48, larger values truncated to a
  // byte), so two calls with the same length give the same key, which the connect tests compare
  // against.
  QByteArray raw(bytes, '\0');
  for (int i = 0; i < bytes; ++i) raw[i] = static_cast<char>(i * 37 + 11);
  // URL-safe Base64 without padding: 32 bytes give 43 characters, 31 give 42 and 33 give 44.
  return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Whether any widget of the program still shows `secret`.
bool anyWidgetHolds(const QString& secret) {
  // Only labels, line edits, plain text edits and QR displays are inspected; a secret shown by any
  // other widget type is not found.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->text().contains(secret)) return true;
    if (auto* line = qobject_cast<QLineEdit*>(widget); line && line->text().contains(secret)) return true;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget); edit && edit->toPlainText().contains(secret))
      return true;
    if (auto* qr = qobject_cast<QrDisplay*>(widget); qr && qr->text().contains(secret)) return true;
  }
  return false;
}

// An empty string stands for no notice being shown over the owner.
QString noticeText(QWidget* owner) {
  BottomMessage* message = BottomMessage::current(owner);
  return message != nullptr ? message->text() : QString();
}

// Collects every log line of the program while it lives.
class LogCapture {
 public:
  // The shared list is cleared first, so each capture starts empty even though the list outlives
  // every capture.
  LogCapture() {
    lines().clear();
    // Turns on debug output for every plivan category, so debug lines are captured and checked as
    // well.
    QLoggingCategory::setFilterRules(QStringLiteral("plivan.*.debug=true"));
    // The lambda has no captures, which lets it convert to the plain function pointer Qt expects;
    // captured lines are not passed on to the previous handler.
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { lines().append(line); });
  }
  ~LogCapture() {
    // Puts the earlier handler back and drops the filter rules, so later tests log as before;
    // collected lines stay readable after this.
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  // A function-local static, because the message handler is a plain function and cannot reach an
  // instance.
  static QStringList& lines() {
    static QStringList collected;
    return collected;
  }

 private:
  // The handler that was installed before, restored on destruction.
  QtMessageHandler previous_;
};

// One device: its own database file and its own notifier, with the card as the account screen
// shows it. The process has one key store, which the devices share; each test puts the key of
// the device that acts next in place.
struct Device {
  // Declared before card, so members are destroyed in reverse order and the card goes first while
  // its database and notifier still exist.
  std::unique_ptr<SqliteDatabase> db;
  SyncUpdateNotifier notifier;
  // Counts notifier calls made through the listener that the fixture's device helper registers.
  int notified = 0;
  std::unique_ptr<SyncCard> card;
};

class SyncCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with no key in the shared store.
    runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
    // A fixed clock, so every status row ends with the same last-run time the expected texts spell
    // out.
    clock_.setNow(LocalDateTime(2026, 3, 14, 9, 5));
  }

  // The allow-list holds both test servers, the program's own address and extraAllowed_; it is
  // built when a card is made, so a test must change extraAllowed_ before calling device().
  NetworkPolicy policy() const {
    return NetworkPolicy(
               {QUrl(server.baseUrl()), QUrl(otherServer.baseUrl()), QUrl(q("https://api.plivan.app"))})
        .including(extraAllowed_);
  }

  // An empty address means the main test server.
  std::unique_ptr<Device> device(const char* file, const QString& address = {}) {
    auto made = std::make_unique<Device>();
    made->db = test::openDatabase(dir, QString::fromUtf8(file));
    Device* self = made.get();
    // self stays valid after the unique_ptr is returned, because moving the pointer does not move
    // the heap object.
    made->notifier.addListener(&made->notifier, [self] { ++self->notified; });
    SyncServerAccess access{address.isEmpty() ? server.baseUrl() : address, policy(), &network};
    made->card = std::make_unique<SyncCard>(*made->db, clock_, SecureKeyStorage(), made->notifier, access);
    made->card->resize(760, 520);
    made->card->show();
    // Waiting until loaded and not working means any run the card starts on showing has finished
    // before the test looks at it; a timeout only records a failure and the device is still
    // returned.
    EXPECT_TRUE(waitFor(
        [&] { return self->card->controller().isLoaded() && !self->card->controller().isWorking(); }));
    clock_.advance(std::chrono::milliseconds(7));  // the next device gets another device ID
    return made;
  }

  // Stores a fresh vault key, as a device that was set up earlier holds it.
  static QString storeNewKey() {
    const QString key = SyncCrypto::generateCredentials().masterKeyText;
    runTask(SecureKeyStorage().writeKey(SyncClientService::kMasterKeyName, key));
    return key;
  }

  // True when no run, deletion or connection is in progress.
  static bool settled(const Device& d) { return !d.card->controller().isWorking(); }

  PlivanDialog* openedDialog(const Device& d) {
    // May still return nullptr after a timeout; callers assert or cast before use.
    EXPECT_TRUE(waitFor([&] { return d.card->openDialog() != nullptr; }));
    return d.card->openDialog();
  }

  test::TestClock clock_;
  // Reassigned by tests that need one more address allowed, such as an unreachable port or a
  // scripted server.
  QUrl extraAllowed_{q("https://fallback.plivan.app")};
  // Shared by every device of a test, so request counts accumulate across cases in a loop.
  SyncTestServer server;
  SyncTestServer otherServer;
  QNetworkAccessManager network;
  // Holds the database files; each device uses its own file name in it.
  QTemporaryDir dir;
};

// Device A switches sync on and shows its key; device B connects with the pasted key; runs on
// both bring each the other's printer, and the notifier of a device fires only when it pulled rows.
TEST_F(SyncCardTest, TwoDevicesShareTheirPrintersThroughTheCards) {
  // Created before any card, so every log line from the whole two-device flow is checked at the
  // end.
  LogCapture log;
  auto a = device("a.db");
  putPrinter(*a->db, {q("p_a"), q("A'nın yazıcısı"), 1000});
  EXPECT_TRUE(a->card->offView()->isVisible());
  EXPECT_FALSE(a->card->onView()->isVisible());
  // A card without a key sends nothing on showing.
  EXPECT_TRUE(server.requests().isEmpty());

  // Clicking the switch opens the warning instead of turning sync on at once.
  click(a->card->syncSwitch()->track());
  PlivanDialog* warning = openedDialog(*a);
  EXPECT_EQ(warning->title(), q("Güvenlik ve Anahtar Uyarısı"));
  EXPECT_EQ(warning->message(), q("Eşitleme uçtan uca AES-256-GCM ile şifrelenir. Eşitleme anahtarınızı "
                                  "kaybederseniz verileriniz sunucudan kurtarılamaz.\n\n"
                                  "Eşitlemeyi açmak istiyor musunuz?"));
  QTest::keyClick(warning, Qt::Key_Escape);  // cannot be dismissed
  EXPECT_TRUE(warning->isVisible());
  EXPECT_FALSE(a->card->syncSwitch()->value());
  click(button(warning, "Anladım ve Aç"));
  // The one local printer is uploaded and nothing is pulled, which the status row's counts show.
  ASSERT_TRUE(
      waitFor([&] { return a->card->controller().status() == SyncStatusType::connected && settled(*a); }));
  EXPECT_EQ(a->card->statusLabel()->text(),
            q("Bağlı (Son işlem: 1 yüklendi, 0 alındı) (Son: 14.03.2026 09:05)"));
  EXPECT_EQ(noticeText(a->card.get()), q("Eşitleme başarıyla tamamlandı."));
  EXPECT_EQ(BottomMessage::current(a->card.get())->kind(), Kind::success);
  EXPECT_TRUE(a->card->syncSwitch()->value());
  EXPECT_TRUE(a->card->onView()->isVisible());
  EXPECT_EQ(a->notified, 0);  // its own record came back and was kept: nothing pulled
  const QString key = storedKey().value_or(QString());
  // 43 characters is 32 bytes in unpadded URL-safe Base64, the same form keyOfLength(32) produces.
  ASSERT_EQ(key.size(), 43);

  click(a->card->showKeyButton());
  auto* keyDialog = qobject_cast<SyncKeyDialog*>(openedDialog(*a));
  ASSERT_NE(keyDialog, nullptr);
  EXPECT_EQ(keyDialog->title(), q("Eşitleme Anahtarınız"));
  EXPECT_EQ(keyDialog->keyLabel()->text(), key);
  EXPECT_EQ(keyDialog->qrCode()->text(), key);
  // A version above zero means a QR code was actually encoded from the key.
  EXPECT_GT(keyDialog->qrCode()->version(), 0);
  click(button(keyDialog, "Anahtarı Kopyala"));
  EXPECT_EQ(QApplication::clipboard()->text(), key);
  EXPECT_EQ(noticeText(a->card.get()), q("Eşitleme anahtarı panoya kopyalandı."));
  // Nothing is clicked to close the key dialog here; copying the key closes it, and afterwards no
  // widget may still show the key.
  ASSERT_TRUE(waitFor([&] { return a->card->openDialog() == nullptr; }));
  EXPECT_FALSE(anyWidgetHolds(key));

  // B is another machine: its own key store holds no key until it connects.
  runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
  auto b = device("b.db");
  EXPECT_TRUE(b->card->offView()->isVisible());
  putPrinter(*b->db, {q("p_b"), q("B'nin yazıcısı"), 2000});
  click(b->card->offConnectButton());
  auto* connectDialog = qobject_cast<SyncConnectDialog*>(openedDialog(*b));
  ASSERT_NE(connectDialog, nullptr);
  EXPECT_EQ(connectDialog->title(), q("Başka Cihaza Bağlan"));
  // Spaces and a line break around the pasted key must be trimmed before it is used.
  connectDialog->input()->textEdit()->setPlainText(q("  ") + key + q(" \n"));
  click(button(connectDialog, "Bağlan"));
  ASSERT_TRUE(
      waitFor([&] { return b->card->controller().status() == SyncStatusType::connected && settled(*b); }));
  // B uploads its own printer and pulls A's, so its counts are one and one and its notifier fires
  // once.
  EXPECT_EQ(b->card->statusLabel()->text(),
            q("Bağlı (Son işlem: 1 yüklendi, 1 alındı) (Son: 14.03.2026 09:05)"));
  EXPECT_TRUE(test::rowOf(*b->db, q("printers"), q("p_a")).has_value());
  EXPECT_EQ(b->notified, 1);
  EXPECT_FALSE(anyWidgetHolds(key));

  // A's next run pulls B's printer and has nothing new to upload, which fires A's notifier for the
  // first time.
  click(a->card->runButton());
  ASSERT_TRUE(waitFor([&] { return a->notified == 1 && settled(*a); }));
  EXPECT_EQ(a->card->statusLabel()->text(),
            q("Bağlı (Son işlem: 0 yüklendi, 1 alındı) (Son: 14.03.2026 09:05)"));
  EXPECT_TRUE(test::rowOf(*a->db, q("printers"), q("p_b")).has_value());

  // The token is derived from the key, so neither the key nor anything sent in its place to the
  // server may appear in any log line.
  const QString token = SyncCrypto::deriveCredentials(key).authToken;
  for (const QString& line : LogCapture::lines()) {
    EXPECT_FALSE(line.contains(key)) << line.toStdString();
    EXPECT_FALSE(line.contains(token)) << line.toStdString();
  }
}

// Opening the card with a stored key runs once, silently: only the status row changes.
TEST_F(SyncCardTest, ShowingTheCardWithAKeyRunsSilently) {
  storeNewKey();
  auto a = device("a.db");
  // Showing a card that already has a key starts exactly one run, seen as one vault request.
  EXPECT_EQ(server.countRequests("POST", q("/v1/kasa")), 1);
  EXPECT_EQ(a->card->statusLabel()->text(),
            q("Bağlı (Son işlem: 0 yüklendi, 0 alındı) (Son: 14.03.2026 09:05)"));
  // That run ends without any notice; only the status row reports it.
  EXPECT_EQ(BottomMessage::current(a->card.get()), nullptr);
  EXPECT_EQ(a->notified, 0);

  // Shown again (the account screen opened again): one more silent run.
  a->card->hide();
  a->card->show();
  ASSERT_TRUE(waitFor([&] { return server.countRequests("POST", q("/v1/kasa")) == 2 && settled(*a); }));
  EXPECT_EQ(BottomMessage::current(a->card.get()), nullptr);
}

// Each failure shows its text in the status row after the silent run, and as a notice after a
// run the user started.
TEST_F(SyncCardTest, FailedRunsShowTheirTexts) {
  // Listening on a free local port and then closing it yields an address where nothing answers.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  // Must be set before device() builds the allow-list, or the unreachable address would be refused
  // rather than tried.
  extraAllowed_ = QUrl(unreachable);

  struct Case {
    const char* label;
    const char* path;  // the failing request; none for the unreachable address
    Failure failure;
    SyncStatusType status;
    const char* text;
    Kind kind;
    const char* notice;
    // The upload failure is queued only once because the silent run has nothing to upload; the
    // printer is added after that run.
    bool silentRunFails = true;  // false: the row's local change exists only after the silent run
  };
  const char* offlineText = "Çevrimdışı mod (İnternet bağlantısı bekleniyor)";
  const char* offlineNotice = "İnternet bağlantısı kurulamadı. Veriler yerelde saklanıyor.";
  // Status failures keep sync in the error state with the HTTP code in the text; a cut-off answer
  // or no listener counts as offline and shows a warning.
  const Case cases[] = {
      {"vault 500",
       "/v1/kasa",
       {Failure::Status, 500},
       SyncStatusType::error,
       "Sunucu kasa bağlantı hatası: 500",
       Kind::error,
       "Sunucu kasa bağlantı hatası: 500"},
      {"page 503",
       "/v1/degisiklikler",
       {Failure::Status, 503},
       SyncStatusType::error,
       "Sunucudan değişiklikler alınamadı: 503",
       Kind::error,
       "Sunucudan değişiklikler alınamadı: 503"},
      {"upload 502",
       "/v1/kayitlar",
       {Failure::Status, 502},
       SyncStatusType::error,
       "Kayıtlar sunucuya yüklenemedi: 502",
       Kind::error,
       "Kayıtlar sunucuya yüklenemedi: 502",
       false},
      {"answer cut off",
       "/v1/degisiklikler",
       {Failure::Drop},
       SyncStatusType::offline,
       offlineText,
       Kind::warning,
       offlineNotice},
      {"nobody listening", nullptr, {}, SyncStatusType::offline, offlineText, Kind::warning, offlineNotice},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new key per case gives each device its own vault on the shared server.
    storeNewKey();
    if (c.path != nullptr) {
      server.failRequest(q(c.path), c.failure);
      // Queued twice: the first is used by the silent run on showing, the second by the run the
      // user starts.
      if (c.silentRunFails) server.failRequest(q(c.path), c.failure);
    }
    // A distinct file per case; only the case without a path points the card at the unreachable
    // address.
    auto d = device(QStringLiteral("f%1.db").arg(index++).toUtf8().constData(),
                    c.path != nullptr ? QString() : unreachable);
    // The change stamp is one second after the test clock's current time.
    putPrinter(*d->db, {q("p_1"), q("Yerel"), clock_.epochMilliseconds() + 1000});
    // The silent run of the shown card: the row changes, no notice.
    if (c.silentRunFails) {
      EXPECT_EQ(d->card->controller().status(), c.status);
      // The status row is the status text with the last-run time appended.
      EXPECT_EQ(d->card->statusLabel()->text(), q(c.text) + q(" (Son: 14.03.2026 09:05)"));
      EXPECT_EQ(BottomMessage::current(d->card.get()), nullptr);
    }
    click(d->card->runButton());
    // A user-started run ends with a notice, which is what this waits for.
    ASSERT_TRUE(waitFor([&] { return BottomMessage::current(d->card.get()) != nullptr && settled(*d); }));
    EXPECT_EQ(d->card->controller().status(), c.status);
    EXPECT_EQ(d->card->controller().statusText(), q(c.text));
    EXPECT_EQ(noticeText(d->card.get()), q(c.notice));
    EXPECT_EQ(BottomMessage::current(d->card.get())->kind(), c.kind);
    EXPECT_EQ(d->notified, 0);
    EXPECT_TRUE(d->card->syncSwitch()->value());  // a failed run leaves sync on
  }
}

// What the connect dialog does with each input: empty text keeps it open, an unreadable key or one
// of the wrong length stores nothing, a good key with spaces and a line break around it connects.
TEST_F(SyncCardTest, ConnectDialogInputs) {
  struct Case {
    const char* label;
    QString input;
    bool staysOpen;
    bool connects;
  };
  // Empty and whitespace-only input keep the dialog open; the rest close it, and only the 32-byte
  // key connects.
  const Case cases[] = {
      {"empty", QString(), true, false},
      {"only spaces and a line break", q("   \n  "), true, false},
      {"unreadable", q("bu bir anahtar değil!"), false, false},
      {"31 bytes", keyOfLength(31), false, false},
      {"32 bytes in spaces and line breaks", q(" \n ") + keyOfLength(32) + q("  \n"), false, true},
      {"33 bytes", keyOfLength(33), false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts without a key, so the card is off and offers the connect button.
    runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
    auto d = device(QStringLiteral("c%1.db").arg(index++).toUtf8().constData());
    click(d->card->offConnectButton());
    auto* dialog = qobject_cast<SyncConnectDialog*>(openedDialog(*d));
    ASSERT_NE(dialog, nullptr);
    dialog->input()->textEdit()->setPlainText(c.input);
    click(button(dialog, "Bağlan"));
    // Rejected blank input shows its notice inside the dialog itself and sends no request.
    if (c.staysOpen) {
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(noticeText(dialog), q("Lütfen geçerli bir anahtar girin."));
      click(button(dialog, "Vazgeç"));
      EXPECT_EQ(storedKey(), std::nullopt);
      EXPECT_TRUE(server.requests().isEmpty());
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return d->card->openDialog() == nullptr && settled(*d); }));
    if (c.connects) {
      // The stored key is the trimmed text, without the surrounding spaces and line breaks.
      EXPECT_EQ(storedKey(), keyOfLength(32));
      EXPECT_EQ(d->card->controller().status(), SyncStatusType::connected);
      EXPECT_EQ(noticeText(d->card.get()), q("Eşitleme başarıyla tamamlandı."));
      EXPECT_TRUE(d->card->onView()->isVisible());
    } else {
      EXPECT_EQ(storedKey(), std::nullopt);
      EXPECT_EQ(d->card->controller().status(), SyncStatusType::error);
      EXPECT_EQ(d->card->controller().statusText(), q("Geçersiz eşitleme anahtarı."));
      EXPECT_EQ(noticeText(d->card.get()), q("Geçersiz anahtar. Lütfen anahtarı kontrol edin."));
      EXPECT_EQ(BottomMessage::current(d->card.get())->kind(), Kind::error);
      EXPECT_FALSE(d->card->syncSwitch()->value());
    }
  }
}

TEST_F(SyncCardTest, ConnectDialogPastesAndScans) {
  auto d = device("a.db");
  click(d->card->offConnectButton());
  auto* dialog = qobject_cast<SyncConnectDialog*>(openedDialog(*d));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->input()->textEdit()->placeholderText(), q("Eşitleme anahtarı..."));
  // Pasting trims the clipboard text, so the input holds only the 32-byte key.
  QApplication::clipboard()->setText(q("  \n") + keyOfLength(32) + q(" \n"));
  click(button(dialog, "Yapıştır"));
  EXPECT_EQ(dialog->input()->text(), keyOfLength(32));
  // An empty clipboard leaves the input as it is.
  QApplication::clipboard()->setText(q("   "));
  click(button(dialog, "Yapıştır"));
  EXPECT_EQ(dialog->input()->text(), keyOfLength(32));
  // Scanning has no camera here and only shows a notice inside the dialog.
  click(button(dialog, "QR Tara"));
  EXPECT_EQ(noticeText(dialog),
            q("Bu platformda kamera taraması aktif değil. Anahtarı metin olarak yapıştırabilirsiniz."));
  click(button(dialog, "Vazgeç"));
  ASSERT_TRUE(waitFor([&] { return d->card->openDialog() == nullptr; }));
  // Cancelling clears the typed key from every widget and stores nothing.
  EXPECT_FALSE(anyWidgetHolds(keyOfLength(32)));
  EXPECT_EQ(storedKey(), std::nullopt);
}

// The server answers the deletion: 200 and 404 mean the vault is gone and sync goes off; any other
// answer, or none, leaves sync on with the failure texts.
TEST_F(SyncCardTest, DeletingTheServerVault) {
  struct Case {
    const char* label;
    std::optional<Failure> failure;
    bool deleted;
  };
  // 200 and 404 both count as deleted; a 500 or a dropped connection keeps the key and sync on.
  const Case cases[] = {
      {"deleted", std::nullopt, true},
      {"already gone (404)", Failure{Failure::Status, 404}, true},
      {"server error (500)", Failure{Failure::Status, 500}, false},
      {"offline", Failure{Failure::Drop}, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString key = storeNewKey();
    const QString vault = SyncCrypto::deriveCredentials(key).vaultId;
    // index is incremented here, so from now on it equals the number of cases run including this
    // one.
    auto d = device(QStringLiteral("d%1.db").arg(index++).toUtf8().constData());
    putPrinter(*d->db, {q("p_1"), q("Yerel"), 1000});
    ASSERT_TRUE(server.hasVault(vault));

    click(d->card->deleteButton());
    PlivanDialog* dialog = openedDialog(*d);
    EXPECT_EQ(dialog->title(), q("Sunucudaki Verimi Sil"));
    click(button(dialog, "Vazgeç"));
    ASSERT_TRUE(waitFor([&] { return d->card->openDialog() == nullptr; }));
    // Cancelling sends no DELETE; with the shared server, earlier cases have sent index - 1, e.g.
    // one before the second case.
    EXPECT_EQ(server.countRequests("DELETE", q("/v1/kasa")), index - 1);

    // The failure is queued right before confirming, so the silent run on showing does not use it.
    if (c.failure) server.failRequest(q("/v1/kasa"), *c.failure);
    click(d->card->deleteButton());
    click(button(openedDialog(*d), "Evet, Sunucudan Sil"));
    ASSERT_TRUE(waitFor([&] { return BottomMessage::current(d->card.get()) != nullptr && settled(*d); }));
    // Confirming adds exactly one DELETE, e.g. two in all by the end of the second case.
    EXPECT_EQ(server.countRequests("DELETE", q("/v1/kasa")), index);
    if (c.deleted) {
      EXPECT_EQ(d->card->controller().status(), SyncStatusType::idle);
      EXPECT_EQ(d->card->controller().statusText(), q("Sunucu verisi silindi ve eşitleme kapatıldı."));
      EXPECT_EQ(noticeText(d->card.get()), q("Sunucudaki verileriniz kalıcı olarak silindi."));
      EXPECT_EQ(BottomMessage::current(d->card.get())->kind(), Kind::success);
      EXPECT_EQ(storedKey(), std::nullopt);
      // The server's vault is checked only when no failure was injected and the server handled the
      // deletion itself.
      if (!c.failure) {
        EXPECT_FALSE(server.hasVault(vault));
      }
      EXPECT_TRUE(d->card->offView()->isVisible());
    } else {
      // Failed deletion shows its own text in the status row and as an error notice, and keeps the
      // stored key.
      EXPECT_EQ(d->card->controller().status(), SyncStatusType::error);
      EXPECT_EQ(d->card->statusLabel()->text(), q("Sunucu verisi silinemedi. (Son: 14.03.2026 09:05)"));
      EXPECT_EQ(noticeText(d->card.get()), q("Sunucu verisi silinirken bir hata oluştu."));
      EXPECT_EQ(BottomMessage::current(d->card.get())->kind(), Kind::error);
      EXPECT_EQ(storedKey(), key);
      EXPECT_TRUE(d->card->syncSwitch()->value());
    }
    EXPECT_TRUE(test::rowOf(*d->db, q("printers"), q("p_1")).has_value());  // local rows stay
  }
}

// "Vazgeç" on the warning changes nothing; switching off forgets the key, keeps the rows and
// starts the vault afresh on the next connection.
TEST_F(SyncCardTest, SwitchingOnAndOff) {
  auto d = device("a.db");
  putPrinter(*d->db, {q("p_1"), q("Yerel"), 1000});
  click(d->card->syncSwitch()->track());
  // Cancelling the warning sends nothing and leaves the switch off.
  click(button(openedDialog(*d), "Vazgeç"));
  ASSERT_TRUE(waitFor([&] { return d->card->openDialog() == nullptr; }));
  EXPECT_FALSE(d->card->syncSwitch()->value());
  EXPECT_EQ(storedKey(), std::nullopt);
  EXPECT_TRUE(server.requests().isEmpty());

  click(d->card->syncSwitch()->track());
  click(button(openedDialog(*d), "Anladım ve Aç"));
  ASSERT_TRUE(waitFor([&] { return d->card->controller().isEnabled() && settled(*d); }));
  // After the first run the server cursor is 1.
  EXPECT_EQ(SyncMetadata(*d->db).read(SyncMetadata::kServerCursor), q("1"));

  // Turning the switch off asks nothing; no dialog opens.
  click(d->card->syncSwitch()->track());
  ASSERT_TRUE(waitFor([&] { return !d->card->controller().isEnabled(); }));
  EXPECT_EQ(d->card->controller().status(), SyncStatusType::idle);
  EXPECT_EQ(d->card->controller().statusText(), q("Eşitleme kapalı"));
  EXPECT_EQ(noticeText(d->card.get()), q("Eşitleme kapatıldı. Yerel verileriniz korundu."));
  EXPECT_EQ(storedKey(), std::nullopt);
  // The cursor goes back to 0, so the next connection reads the vault from its start.
  EXPECT_EQ(SyncMetadata(*d->db).read(SyncMetadata::kServerCursor), q("0"));
  EXPECT_TRUE(test::rowOf(*d->db, q("printers"), q("p_1")).has_value());
  EXPECT_TRUE(d->card->offView()->isVisible());
  EXPECT_FALSE(d->card->syncSwitch()->value());
}

// An address inside the allow-list takes over every later run; any other shows the allow-list
// message and changes nothing.
TEST_F(SyncCardTest, TheServerAddressField) {
  struct Case {
    const char* label;
    QString text;
    bool accepted;
    bool runsOnOtherServer;
  };
  // Only the first two cases point at a test server that answers; the upper-case host with its
  // explicit port is accepted but not run against.
  const Case cases[] = {
      {"another allowed server", otherServer.baseUrl(), true, true},
      {"with a trailing slash", otherServer.baseUrl() + q("//"), true, true},
      {"https, port 443 given, upper-case host", q("https://API.plivan.app:443"), true, false},
      {"https on port 8443", q("https://api.plivan.app:8443"), false, false},
      {"plain http", q("http://api.plivan.app"), false, false},
      {"another host", q("https://plivan.example.com"), false, false},
      {"a loopback port outside the list", q("http://127.0.0.1:9"), false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    storeNewKey();
    auto d = device(QStringLiteral("s%1.db").arg(index++).toUtf8().constData());
    PlivanTextField* field = d->card->addressField();
    EXPECT_EQ(field->text(), server.baseUrl());
    EXPECT_EQ(field->label(), q("Eşitleme Sunucu Adresi"));
    field->lineEdit()->setText(c.text);
    // Return commits the field; no other trigger is used here.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    if (c.accepted) {
      EXPECT_EQ(BottomMessage::current(d->card.get()), nullptr);
      // The controller keeps the trimmed text with trailing slashes removed, but keeps host case
      // and an explicit port: the upper-case case is stored exactly as typed.
      EXPECT_EQ(d->card->controller().serverAddress(), c.text.trimmed().remove(QRegularExpression(q("/+$"))));
    } else {
      // The refusal names the text as typed, and the field and controller fall back to the main
      // server.
      EXPECT_TRUE(noticeText(d->card.get()).startsWith(q("İzin verilmeyen sunucu adresi: ") + c.text))
          << noticeText(d->card.get()).toStdString();
      EXPECT_EQ(field->text(), server.baseUrl());
      EXPECT_EQ(d->card->controller().serverAddress(), server.baseUrl());
    }
    // A run shows where requests now go: to the main server after a refusal, to the other server
    // after an accepted change.
    if (!c.accepted || c.runsOnOtherServer) {
      const int before = server.countRequests("POST", q("/v1/kasa"));
      const int otherBefore = otherServer.countRequests("POST", q("/v1/kasa"));
      click(d->card->runButton());
      ASSERT_TRUE(waitFor(
          [&] { return d->card->controller().status() == SyncStatusType::connected && settled(*d); }));
      EXPECT_EQ(server.countRequests("POST", q("/v1/kasa")), before + (c.accepted ? 0 : 1));
      EXPECT_EQ(otherServer.countRequests("POST", q("/v1/kasa")), otherBefore + (c.accepted ? 1 : 0));
    }
  }
}

// Every control is named for a screen reader, and the accessibility actions do what clicks do.
TEST_F(SyncCardTest, ControlsAreNamedAndWorkThroughAccessibility) {
  storeNewKey();
  auto d = device("a.db");
  // A button without an accessible name must at least have visible text to be named by.
  for (QAbstractButton* control : d->card->findChildren<QAbstractButton*>()) {
    const QString name = control->accessibleName().isEmpty() ? control->text() : control->accessibleName();
    EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className();
  }
  EXPECT_EQ(d->card->syncSwitch()->track()->accessibleName(), q("Cihazlar Arası Eşitleme"));
  EXPECT_EQ(d->card->addressField()->lineEdit()->accessibleName(), q("Eşitleme Sunucu Adresi"));
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(d->card->statusLabel());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(QAccessible::Name), d->card->statusLabel()->text());
  // The delete button must be reachable with Tab.
  EXPECT_TRUE((d->card->deleteButton()->focusPolicy() & Qt::TabFocus) != 0);

  const int before = server.countRequests("POST", q("/v1/kasa"));
  QAccessibleInterface* run = QAccessible::queryAccessibleInterface(d->card->runButton());
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run->actionInterface(), nullptr);
  // The press action starts a run, seen as one more vault request.
  run->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(
      waitFor([&] { return server.countRequests("POST", q("/v1/kasa")) == before + 1 && settled(*d); }));

  // The keyboard reaches the same action.
  d->card->runButton()->setFocus();
  // Space on the focused button starts a second run, so the count reaches two more than before.
  QTest::keyClick(d->card->runButton(), Qt::Key_Space);
  ASSERT_TRUE(
      waitFor([&] { return server.countRequests("POST", q("/v1/kasa")) == before + 2 && settled(*d); }));

  QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(d->card->syncSwitch()->track());
  ASSERT_NE(toggle, nullptr);
  ASSERT_NE(toggle->actionInterface(), nullptr);
  // The toggle action turns sync off without any dialog and removes the key, like a click on the
  // switch.
  toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_TRUE(waitFor([&] { return !d->card->controller().isEnabled(); }));
  EXPECT_EQ(storedKey(), std::nullopt);
}

TEST_F(SyncCardTest, TheKeyDialogForgetsTheKeyWhenClosed) {
  const QString key = storeNewKey();
  auto d = device("a.db");
  click(d->card->showKeyButton());
  auto* dialog = qobject_cast<SyncKeyDialog*>(openedDialog(*d));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->message(), q("Bu QR kodu veya altındaki anahtarı diğer cihazınıza girerek eşitlemeyi "
                                 "bağlayabilirsiniz."));
  // While open, the dialog shows the key in at least one widget.
  EXPECT_TRUE(anyWidgetHolds(key));
  // The clipboard is set to other text first, so the check after closing proves closing does not
  // touch the clipboard.
  QApplication::clipboard()->setText(q("başka bir şey"));
  click(button(dialog, "Kapat"));
  ASSERT_TRUE(waitFor([&] { return d->card->openDialog() == nullptr; }));
  EXPECT_FALSE(anyWidgetHolds(key));
  EXPECT_EQ(QApplication::clipboard()->text(), q("başka bir şey"));
  EXPECT_EQ(BottomMessage::current(d->card.get()), nullptr);

  // Without a stored key the button does nothing.
  runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
  click(d->card->showKeyButton());
  // Gives the event loop time to open a dialog if the button were going to, so the null check
  // means something.
  QTest::qWait(50);
  EXPECT_EQ(d->card->openDialog(), nullptr);
}

// The account card stores or removes the key on login and logout and says so through the notifier:
// the card then shows sync as on or off, without starting a run.
TEST_F(SyncCardTest, FollowsTheKeyTheAccountStores) {
  auto d = device("a.db");
  EXPECT_FALSE(d->card->controller().isEnabled());
  storeNewKey();
  // The notifier is what tells the card the key store changed; storing the key alone is not
  // checked.
  d->notifier.notify();
  ASSERT_TRUE(waitFor([&] { return d->card->controller().isEnabled(); }));
  // The status reads connected without a last-run time, since no run took place.
  EXPECT_EQ(d->card->statusLabel()->text(), q("Bağlı"));
  EXPECT_TRUE(d->card->onView()->isVisible());
  EXPECT_TRUE(server.requests().isEmpty());

  runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
  d->notifier.notify();
  ASSERT_TRUE(waitFor([&] { return !d->card->controller().isEnabled(); }));
  EXPECT_TRUE(d->card->offView()->isVisible());
  EXPECT_TRUE(server.requests().isEmpty());
}

// Closing the account screen while a run waits for the server: the run goes on to its end against
// a card that is gone, and the next card starts from the stored state.
TEST_F(SyncCardTest, ClosingTheCardDuringARun) {
  storeNewKey();
  // Trickle delivery makes the vault answer arrive slowly, so the run is still waiting when the
  // card is destroyed.
  test::ScriptedHttpServer slow;
  extraAllowed_ = QUrl(slow.baseUrl());
  slow.queue("/v1/kasa", {200,
                          "{}          ",
                          {{"Content-Type", "application/json"}},
                          test::ScriptedHttpServer::Delivery::Trickle});
  // The database and the notifier outlive the screens, as in the program.
  auto db = test::openDatabase(dir, q("a.db"));
  // Declared outside the block so both outlive the card.
  SyncUpdateNotifier notifier;
  {
    SyncCard card(*db, clock_, SecureKeyStorage(), notifier, {slow.baseUrl(), policy(), &network});
    card.show();
    // Waiting for the first vault hit means the run has started before its state is checked.
    ASSERT_TRUE(waitFor([&] { return slow.hits("/v1/kasa") == 1; }));
    // While running, the run button is busy and delete and the switch are disabled.
    EXPECT_TRUE(card.controller().isWorking());
    EXPECT_EQ(card.statusLabel()->text(), q("Eşitleniyor..."));
    EXPECT_TRUE(card.runButton()->isBusy());
    EXPECT_FALSE(card.deleteButton()->isEnabled());
    EXPECT_FALSE(card.syncSwitch()->isEnabled());
  }
  // The vault answer arrives after the card closed; the run asks for the first page and ends.
  ASSERT_TRUE(waitFor([&] { return slow.requests().size() == 2; }));
  EXPECT_TRUE(slow.requests().back().target.startsWith("/v1/degisiklikler?"));
  QTest::qWait(50);
  // A new card on another database finds the stored key and is enabled; its silent run against the
  // main server ends connected.
  auto again = device("b.db");
  EXPECT_TRUE(again->card->controller().isEnabled());
  EXPECT_EQ(again->card->controller().status(), SyncStatusType::connected);
}
// A workshop's own server is named under the card's title; the program's own servers are not.
TEST_F(SyncCardTest, AnOwnServerIsNamedUnderTheTitle) {
  auto shipped = device("a.db");
  EXPECT_TRUE(shipped->card->card()->subtitle().isEmpty());

  // Built by hand instead of with device(): no notifier listener, no clock step and no wait for a
  // finished run.
  Device own;
  own.db = test::openDatabase(dir, q("own.db"));
  // Access is built from an own-server endpoint rather than from the fixture's allow-list; only
  // the network manager is swapped in.
  SyncServerAccess access = SyncServerAccess::of(ServiceEndpoints::ownServerAt(q("https://127.0.0.1:9443")));
  access.client = &network;
  own.card = std::make_unique<SyncCard>(*own.db, clock_, SecureKeyStorage(), own.notifier, access);
  own.card->show();
  ASSERT_TRUE(waitFor([&] { return own.card->controller().isLoaded(); }));
  EXPECT_EQ(own.card->card()->subtitle(), q("Özel sunucu"));
  const auto labels = own.card->findChildren<QLabel*>();
  // The subtitle must also be on screen as a visible label, not only stored on the card.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
    return label->text() == q("Özel sunucu") && label->isVisible();
  }));
  // The address field shows the own server's address.
  EXPECT_EQ(own.card->addressField()->text(), q("https://127.0.0.1:9443"));
}

}  // namespace
}  // namespace plivan
