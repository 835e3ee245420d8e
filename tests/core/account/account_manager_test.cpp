/*
 * Exercises AccountManager end to end against a local AccountTestServer: registration, email
 * verification, login on a fresh device, password change and reset, key escrow, account deletion
 * and network failures. Each test gets a fresh fixture with a test clock, a network manager and a
 * server, but the secure key store is process-wide, so SetUp deletes the session and master-key
 * entries to simulate a new device. A message handler collects every log line so a test can prove
 * that passwords, keys and tokens never reach the log. Results are checked on the returned
 * session, on what was written to the store and on what the server recorded.
 */
#include "core/account/account_manager.h"

#include "account_test_server.h"
#include "core/account/account_exception.h"
#include "support/run_task.h"
#include "support/test_clock.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// Readable failure output for Qt text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan {
namespace {

using test::AccountTestServer;
using test::CannedAnswer;
using test::runTask;

// Converts UTF-8 literals so Turkish messages compare correctly with QString results.
QString q(const char* text) {
  return QString::fromUtf8(text);
}

// Every log line written while a test runs, to prove no secret reaches the log.
QMutex logMutex;
// Global because a Qt message handler is a plain function with no context; the mutex guards
// against logging from other threads. In this file it is never cleared, so it gathers lines across
// all tests in the process.
QStringList logLines;
// Keeps only the message text; type and context are ignored.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  QMutexLocker lock(&logMutex);
  logLines.append(message);
}

class AccountManagerTest : public ::testing::Test {
 protected:
  const QString email = q("usta@atolye.com");
  const QString password = q("Guclu-Parola-1");

  // Clears leftover account entries from earlier tests before anything runs, then installs the log
  // capture and keeps the previous handler to restore.
  void SetUp() override {
    freshDevice();
    previousHandler = qInstallMessageHandler(captureLog);
  }
  void TearDown() override { qInstallMessageHandler(previousHandler); }

  // The key store is one process-wide map: a "new device" is that map without account entries.
  void freshDevice() {
    // Only the two account entries are deleted; other entries, such as the escrow prompt flag,
    // survive a "new device".
    runTask(store.deleteKey(AccountManager::kSessionKey));
    runTask(store.deleteKey(AccountManager::kMasterKeyKey));
  }
  // An empty fallback becomes an address under the reserved .invalid domain, so an unintended
  // fallback request can never reach a real host.
  std::unique_ptr<AccountManager> manager(const AccountTestServer& at, const QString& fallback = {}) {
    return std::make_unique<AccountManager>(clock_, AccountClientService(at.baseUrl(), &network),
                                            fallback.isEmpty() ? q("https://fallback.invalid") : fallback);
  }
  // nullopt means the entry is absent from the store.
  std::optional<QString> stored(const QString& name) { return runTask(store.readKey(name)); }

  // Only E is caught; any other exception type escapes and fails the test, and the message must
  // match exactly.
  template <typename E>
  void expectThrows(const std::function<void()>& call, const QString& message) {
    try {
      call();
      ADD_FAILURE() << "no exception, expected " << message.toStdString();
    } catch (const E& e) {
      EXPECT_EQ(e.message(), message);
    }
  }

  QtMessageHandler previousHandler = nullptr;
  test::TestClock clock_;
  SecureKeyStorage store;
  QNetworkAccessManager network;
  AccountTestServer server;
};

TEST_F(AccountManagerTest, RegisterVerifyLogoutAndLoginOnASecondDevice) {
  auto first = manager(server);
  // The email is given with spaces and upper case; the server account is then looked up by the
  // normalised form.
  const auto session = runTask(first->registerAccount(q("  USTA@Atolye.com "), password));
  const auto masterKeyText = stored(AccountManager::kMasterKeyKey);
  ASSERT_TRUE(masterKeyText.has_value());
  // Credentials derived from the stored master key must match what the server recorded: the vault
  // id and the hash of the auth token.
  const auto credentials = SyncCrypto::deriveCredentials(*masterKeyText);
  const auto* account = server.account(email);
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->kasaId, credentials.vaultId);
  EXPECT_EQ(account->kasaBelirtecOzeti, SyncCrypto::hashAuthToken(credentials.authToken));
  // With escrow enabled by default, the server holds the master key as base64.
  EXPECT_EQ(account->anahtar, crypto::toBase64(credentials.masterKey));  // server copy switched on
  EXPECT_EQ(session.profile.eposta, email);
  EXPECT_EQ(session.profile.kasaId, credentials.vaultId);
  EXPECT_TRUE(session.profile.anahtarEmanetiVar);
  EXPECT_EQ(session.serverUrl, server.baseUrl());
  EXPECT_EQ(stored(AccountManager::kSessionKey), session.toJsonText());
  // The stored session text must begin with the profile and its hesap_id, pinning the field order
  // of the stored form.
  EXPECT_TRUE(stored(AccountManager::kSessionKey)->startsWith(q("{\"profile\":{\"hesap_id\":")));

  // A wrong code raises the exception with the server's error code as its message.
  expectThrows<InvalidVerificationCodeException>([&] { runTask(first->epostaDogrula(q("000000"))); },
                                                 q("gecersiz_kod"));
  EXPECT_EQ(runTask(first->epostaDogrulamaIste()), q("Yeni kod gönderildi."));
  // The code is padded with spaces, so epostaDogrula trims it before sending.
  runTask(first->epostaDogrula(q(" ") + server.verificationCode(email) + q(" ")));
  EXPECT_TRUE(first->currentSession()->profile.epostaDogrulandi);
  EXPECT_TRUE(AuthSession::fromJsonText(*stored(AccountManager::kSessionKey))->profile.epostaDogrulandi);

  // Logout removes the session from the store and from the server but keeps the master key on the
  // device.
  runTask(first->logout());
  EXPECT_FALSE(first->currentSession().has_value());
  EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), masterKeyText);  // the vault stays on the device
  EXPECT_EQ(server.activeSessions(), 0);

  // The fresh device has no master key, so login must recover it from the server's wrapped copy
  // using the password.
  freshDevice();
  auto second = manager(server);
  const auto again = runTask(second->login(email, password));
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), credentials.masterKeyText);
  EXPECT_TRUE(again.profile.epostaDogrulandi);
  EXPECT_EQ(again.profile.hesapId, session.profile.hesapId);
  EXPECT_TRUE(runTask(second->cihazdaAnahtarVarMi()));

  // A new manager on the same device picks the session up again.
  auto restarted = manager(server);
  // restoreSession reads the stored session and must return exactly what login returned.
  EXPECT_EQ(runTask(restarted->restoreSession()), again);

  // Nothing secret ever reached the log, and the derivation was reported.
  QMutexLocker lock(&logMutex);
  // At least two derivations, from register and login, were logged with their parameters; the
  // counts use at least because log lines accumulate across tests.
  EXPECT_TRUE(logLines.filter(q("[Argon2id] Anahtar türetimi tamamlandı: ")).size() >= 2);
  EXPECT_TRUE(logLines.filter(q(" KB, iterasyon: 3, paralellik: 1)")).size() >= 2);
  // The account's girisGizlisi from the server record is checked too, along with the password,
  // master key text and session token.
  for (const QString& secret :
       {password, credentials.masterKeyText, again.sessionToken, account->girisGizlisi}) {
    EXPECT_TRUE(logLines.filter(secret).isEmpty());
  }
}

// Registering on a device that already holds a master key reuses it, so the account's vault id
// comes from that key.
TEST_F(AccountManagerTest, RegisteringKeepsAnExistingVaultAndLoginReplacesIt) {
  const auto existing = SyncCrypto::generateCredentials();
  runTask(store.writeKey(AccountManager::kMasterKeyKey, existing.masterKeyText));
  auto device = manager(server);
  const auto session = runTask(device->registerAccount(email, password));
  EXPECT_EQ(session.profile.kasaId, existing.vaultId);
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), existing.masterKeyText);

  const auto other = SyncCrypto::generateCredentials();
  // A different local key is written before login; login replaces it with the account's key, so
  // the vault id returns to the existing one.
  runTask(store.writeKey(AccountManager::kMasterKeyKey, other.masterKeyText));
  runTask(device->login(email, password));
  EXPECT_EQ(SyncCrypto::deriveCredentials(*stored(AccountManager::kMasterKeyKey)).vaultId, existing.vaultId);
}

TEST_F(AccountManagerTest, FailedLoginsStoreNothing) {
  runTask(manager(server)->registerAccount(email, password));
  freshDevice();
  auto device = manager(server);
  // The wrong password is rejected with the server code as the message.
  expectThrows<InvalidCredentialsException>([&] { runTask(device->login(email, q("Yanlis-Parola-1"))); },
                                            q("gecersiz_giris"));
  // The service accepts, but hands back a key wrapped for another vault.
  const auto* account = server.account(email);
  // The queued reply for the next login carries the account's real wrapped key but another
  // kasa_id, so unwrapping with that vault binding fails.
  server.queueAnswer(q("/v1/hesap/giris"),
                     CannedAnswer{200,
                                  QByteArray::fromStdString(nlohmann::ordered_json{
                                      {"hesap_id", account->hesapId.toStdString()},
                                      {"kasa_id", "kasa_ffffffffffffffffffffffffffffffff"},
                                      {"sarili_anahtar", account->sariliAnahtar.toStdString()},
                                      {"oturum_belirteci", "t"}}.dump()),
                                  {}});
  expectThrows<KeyWrappingException>([&] { runTask(device->login(email, password)); },
                                     q("Kasa anahtarı çözülemedi. Şifre hatalı olabilir."));
  // After the failed unwrap neither the master key nor the session was written.
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), std::nullopt);
  EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
  EXPECT_FALSE(device->currentSession().has_value());

  // A 429 reply with Retry-After 30 must become RateLimitExceededException with retryAfter 30 and
  // the matching display text.
  server.queueAnswer(q("/v1/hesap/giris"), CannedAnswer{429, "{}", {{"Retry-After", "30"}}});
  try {
    runTask(device->login(email, password));
    ADD_FAILURE();
  } catch (const RateLimitExceededException& e) {
    EXPECT_EQ(e.retryAfter(), 30);
    EXPECT_EQ(accountErrorText(e), q("Çok fazla istek yapıldı. Lütfen 30 saniye bekleyin."));
  }
  EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
}

TEST_F(AccountManagerTest, PasswordChangeThenLoginWithTheNewPassword) {
  auto device = manager(server);
  runTask(device->registerAccount(email, password));
  const auto key = stored(AccountManager::kMasterKeyKey);
  // changePassword takes the new password first and the current one second; a wrong current
  // password is rejected.
  expectThrows<InvalidCredentialsException>(
      [&] { runTask(device->changePassword(q("Yeni-Parola-22"), q("Yanlis-Parola-1"))); },
      q("gecersiz_giris"));
  runTask(device->changePassword(q("Yeni-Parola-22"), password));
  EXPECT_TRUE(device->currentSession().has_value());
  runTask(device->logout());
  freshDevice();
  // After the change the old password fails, while the new one restores the same master key: the
  // change rewraps the existing key.
  EXPECT_THROW(runTask(device->login(email, password)), InvalidCredentialsException);
  runTask(device->login(email, q("Yeni-Parola-22")));
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), key);
}

// The three reset steps with each source of the vault key, then a login on a fresh device.
TEST_F(AccountManagerTest, PasswordResetWithEverySource) {
  enum class Source { device, serverCopy, phrase, newVault };
  // Every kind uses its own email because the server keeps its accounts across iterations of this
  // loop.
  for (const Source kind : {Source::device, Source::serverCopy, Source::phrase, Source::newVault}) {
    SCOPED_TRACE(static_cast<int>(kind));
    freshDevice();
    const QString mail = q("sifirla%1@atolye.com").arg(static_cast<int>(kind));
    auto device = manager(server);
    runTask(device->registerAccount(mail, password));
    const QString oldKey = *stored(AccountManager::kMasterKeyKey);
    const QString phrase = runTask(device->kurtarmaAnahtariOlustur()).phrase;
    // Except for the device source the local key is wiped, so it must come from the server copy,
    // the phrase or a new vault.
    if (kind != Source::device) freshDevice();  // the key must come from elsewhere

    auto resetting = manager(server);
    // The reset can be started with an upper-case email.
    EXPECT_EQ(runTask(resetting->sifreSifirlamaBaslat(mail.toUpper())),
              q("Şifre sıfırlama kodu gönderildi."));
    // kodDogrula returns a non-empty reset token and the token is not yet expired.
    EXPECT_FALSE(runTask(resetting->kodDogrula(mail, server.resetCode(mail))).isEmpty());
    EXPECT_FALSE(resetting->isResetTokenExpired());
    ResetPasswordSource source = CihazAnahtariSource{};
    if (kind == Source::serverCopy) {
      const auto copy = runTask(resetting->sifreSifirlaAnahtarAl());
      ASSERT_TRUE(copy.has_value());
      // The server copy, in base64url without padding, equals the stored key text, so the device
      // stores its key in that form.
      EXPECT_EQ(crypto::toBase64UrlNoPadding(*copy), oldKey);
      source = SunucuEmanetiSource{};
    } else if (kind == Source::phrase) {
      // The phrase is upper-cased and padded to check that normalisation also applies during
      // reset.
      source = KurtarmaKelimeleriSource{q("  ") + phrase.toUpper() + q("\n")};
    } else if (kind == Source::newVault) {
      source = YeniKasaSource{};
    }
    runTask(resetting->sifreSifirlamaTamamla(source, q("Sifirlanmis-Parola-3")));
    // Completing the reset does not sign in: no session is stored.
    EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
    // A second completion fails because the reset state was used up by the first.
    expectThrows<InvalidResetTokenException>(
        [&] { runTask(resetting->sifreSifirlamaTamamla(source, q("Sifirlanmis-Parola-3"))); },
        q("Aktif bir sıfırlama işlemi bulunamadı. Lütfen yeni bir kod isteyin."));

    freshDevice();
    // The manager from registration is reused for the logins; the old password must fail after the
    // reset.
    EXPECT_THROW(runTask(device->login(mail, password)), InvalidCredentialsException);
    const auto session = runTask(device->login(mail, q("Sifirlanmis-Parola-3")));
    const QString newKey = *stored(AccountManager::kMasterKeyKey);
    if (kind == Source::newVault) {
      EXPECT_NE(newKey, oldKey);
      EXPECT_EQ(session.profile.kasaId, SyncCrypto::deriveCredentials(newKey).vaultId);
      // For a new vault the recorded reset request must set eski_veriyi_sil to true; the index
      // counts back from the latest request past the two logins.
      EXPECT_EQ(server.requests().at(server.requests().size() - 3).json()["eski_veriyi_sil"], true);
    } else {
      EXPECT_EQ(newKey, oldKey);
    }
  }
}

TEST_F(AccountManagerTest, ResetFailuresAndExpiry) {
  // A fixed clock makes the lifetime checks below exact to the millisecond.
  clock_.setEpochMilliseconds(1'000'000);
  auto device = manager(server);
  runTask(device->registerAccount(email, password));
  runTask(device->logout());
  freshDevice();
  // With no reset token at all, it counts as expired.
  EXPECT_TRUE(device->isResetTokenExpired());
  // Fetching the server copy without a reset token fails with its own message.
  expectThrows<InvalidResetTokenException>([&] { runTask(device->sifreSifirlaAnahtarAl()); },
                                           q("Sıfırlama belirteci bulunamadı."));
  runTask(device->sifreSifirlamaBaslat(email));
  runTask(device->kodDogrula(email, server.resetCode(email)));

  // No key on this device, no server copy fetched.
  expectThrows<KeyWrappingException>(
      [&] { runTask(device->sifreSifirlamaTamamla(CihazAnahtariSource{}, q("Yeni-Parola-22"))); },
      q("Cihazda kayıtlı kasa anahtarı bulunamadı."));
  expectThrows<KeyWrappingException>(
      [&] { runTask(device->sifreSifirlamaTamamla(SunucuEmanetiSource{}, q("Yeni-Parola-22"))); },
      q("Sunucu kurtarma anahtarı bulunamadı."));
  // A server-copy source with a random key derives a different vault id than the account's, hence
  // the mismatch.
  expectThrows<VaultIdMismatchException>(
      [&] {
        runTask(
            device->sifreSifirlamaTamamla(SunucuEmanetiSource{crypto::randomBytes(32)}, q("Yeni-Parola-22")));
      },
      q("Kasa kimliği uyuşmazlığı."));
  // A two-word phrase fails the count check.
  expectThrows<InvalidRecoveryPhraseException>(
      [&] {
        runTask(device->sifreSifirlamaTamamla(KurtarmaKelimeleriSource{q("bir iki")}, q("Yeni-Parola-22")));
      },
      q("Kurtarma anahtarı tam 24 kelimeden oluşmalıdır."));
  // No recovery package on the service.
  EXPECT_THROW(
      runTask(device->sifreSifirlamaTamamla(
          KurtarmaKelimeleriSource{AccountCrypto::generateRecoveryPhrase().phrase}, q("Yeni-Parola-22"))),
      AccountNotFoundException);

  // A server copy that derives another vault is not offered.
  server.queueAnswer(q("/v1/hesap/sifre-sifirla-anahtar"),
                     CannedAnswer{200,
                                  QByteArray::fromStdString(nlohmann::ordered_json{
                                      {"anahtar", crypto::toBase64(crypto::randomBytes(32)).toStdString()},
                                      {"kasa_id", server.account(email)->kasaId.toStdString()}}
                                                                .dump()),
                                  {}});
  EXPECT_EQ(runTask(device->sifreSifirlaAnahtarAl()), std::nullopt);

  // At exactly the lifetime the token is still valid and one millisecond later it is not, so
  // expiry needs strictly more than the lifetime.
  clock_.advance(std::chrono::milliseconds(AccountManager::kResetLifetimeMs));
  EXPECT_FALSE(device->isResetTokenExpired());
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(device->isResetTokenExpired());
  // The first attempt after expiry reports the expiry; the second reports no active reset, so the
  // expiry check clears the reset state.
  expectThrows<InvalidResetTokenException>(
      [&] { runTask(device->sifreSifirlamaTamamla(YeniKasaSource{}, q("Yeni-Parola-22"))); },
      q("Sıfırlama belirtecinin süresi dolmuş (15 dakika). Lütfen yeni bir kod isteyin."));
  expectThrows<InvalidResetTokenException>(
      [&] { runTask(device->sifreSifirlamaTamamla(YeniKasaSource{}, q("Yeni-Parola-22"))); },
      q("Aktif bir sıfırlama işlemi bulunamadı. Lütfen yeni bir kod isteyin."));
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), std::nullopt);  // nothing got as far as storing
}

TEST_F(AccountManagerTest, KeyEscrowSwitchedOffAndDeleted) {
  // With escrow switched off on the server, uploading leaves the flag false and the server holds
  // no key.
  server.setKeyEscrowEnabled(false);
  auto device = manager(server);
  const auto session = runTask(device->registerAccount(email, password));
  EXPECT_FALSE(session.profile.anahtarEmanetiVar);
  runTask(device->anahtarEmanetiYukle());
  EXPECT_FALSE(device->currentSession()->profile.anahtarEmanetiVar);
  EXPECT_FALSE(server.account(email)->anahtar.has_value());

  server.setKeyEscrowEnabled(true);
  // Once enabled, the upload also updates the stored session's flag, not only the in-memory one.
  runTask(device->anahtarEmanetiYukle());
  EXPECT_TRUE(AuthSession::fromJsonText(*stored(AccountManager::kSessionKey))->profile.anahtarEmanetiVar);
  // Deleting the escrow clears both the session flag and the server's key.
  runTask(device->anahtarEmanetiSil());
  EXPECT_FALSE(device->currentSession()->profile.anahtarEmanetiVar);
  EXPECT_FALSE(server.account(email)->anahtar.has_value());

  // The prompt flag is kept per account id under this prefix with the text "true"; freshDevice
  // does not remove it.
  EXPECT_FALSE(runTask(device->isRecoveryEscrowPromptShown(session.profile.hesapId)));
  runTask(device->setRecoveryEscrowPromptShown(session.profile.hesapId));
  EXPECT_TRUE(runTask(device->isRecoveryEscrowPromptShown(session.profile.hesapId)));
  EXPECT_EQ(stored(q("kurtarma_kopyasi_soruldu_") + session.profile.hesapId), q("true"));

  // Deletion needs the correct password; afterwards both store entries are gone and the server has
  // no account.
  expectThrows<InvalidCredentialsException>([&] { runTask(device->deleteAccount(q("Yanlis-Parola-1"))); },
                                            q("gecersiz_giris"));
  runTask(device->deleteAccount(password));
  EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), std::nullopt);
  EXPECT_EQ(server.account(email), nullptr);
}

TEST_F(AccountManagerTest, OperationsNeedASession) {
  auto device = manager(server);
  // Each call below needs a session; without one it must fail locally.
  const std::function<void()> calls[] = {
      [&] { runTask(device->epostaDogrulamaIste()); },
      [&] { runTask(device->epostaDogrula(q("123456"))); },
      [&] { runTask(device->changePassword(q("a"), q("b"))); },
      [&] { runTask(device->deleteAccount(q("a"))); },
      [&] { runTask(device->kurtarmaAnahtariOlustur()); },
      [&] { runTask(device->anahtarEmanetiYukle()); },
      [&] { runTask(device->anahtarEmanetiSil()); },
  };
  // Every call must throw InvalidCredentialsException with status 401 and send nothing to the
  // server.
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE();
    } catch (const InvalidCredentialsException& e) {
      EXPECT_EQ(e.message(), q("Oturum açık değil."));
      EXPECT_EQ(e.statusCode(), 401);
    }
  }
  EXPECT_TRUE(server.requests().isEmpty());
  // Logging out with no session is a no-op without an error.
  runTask(device->logout());  // signed out already: nothing to do, no error
}

TEST_F(AccountManagerTest, StoredSessionWithoutServerUrlUsesTheFallbackUntilANewLogin) {
  AccountTestServer fallback;
  // The fallback here is a real second test server so the request it receives can be checked.
  auto device = manager(server, fallback.baseUrl());
  runTask(device->registerAccount(email, password));
  AuthSession old = *device->currentSession();
  // Removing serverUrl makes the stored session look like one written without an address.
  old.serverUrl.reset();
  runTask(store.writeKey(AccountManager::kSessionKey, old.toJsonText()));

  auto restarted = manager(server, fallback.baseUrl());
  // The restored session takes the fallback URL in place of the missing address.
  EXPECT_EQ(runTask(restarted->restoreSession())->serverUrl, fallback.baseUrl());
  // The fallback server rejects the token because the account lives on the primary server.
  EXPECT_THROW(runTask(restarted->epostaDogrulamaIste()),
               InvalidCredentialsException);  // fallback knows no token
  EXPECT_EQ(fallback.requests().back().path, q("/v1/hesap/eposta-dogrulama-iste"));
  const auto fresh = runTask(restarted->login(email, password));
  // A fresh login records the primary server's address again.
  EXPECT_EQ(fresh.serverUrl, server.baseUrl());

  // A stored address that is none of the program's endpoints never gets the token.
  AccountTestServer stranger;
  // The session is rewritten to point at a server that is neither the primary nor the fallback.
  runTask(store.writeKey(AccountManager::kSessionKey,
                         fresh.copyWith(std::nullopt, stranger.baseUrl()).toJsonText()));
  auto third = manager(server, fallback.baseUrl());
  runTask(third->restoreSession());
  // The request still succeeds, and the stranger records no request at all.
  runTask(third->epostaDogrulamaIste());
  EXPECT_TRUE(stranger.requests().isEmpty());

  // An unreadable session counts as none and is left in place.
  runTask(store.writeKey(AccountManager::kSessionKey, q("{bozuk")));
  EXPECT_EQ(runTask(third->restoreSession()), std::nullopt);
  EXPECT_FALSE(third->currentSession().has_value());
  EXPECT_EQ(stored(AccountManager::kSessionKey), q("{bozuk"));
}

TEST_F(AccountManagerTest, ServerDownOrSilent) {
  auto device = manager(server);
  runTask(device->registerAccount(email, password));
  // A server started and destroyed in this scope leaves a port that nothing listens on for the
  // refused-connection case.
  quint16 closedPort = 0;
  {
    AccountTestServer gone;
    closedPort = gone.port();
  }
  AccountTestServer silent;
  silent.setSilent(true);
  AccountClientService hanging(silent.baseUrl(), &network);
  // A 300 ms limit keeps the silent-server case short.
  hanging.setTimeLimitForTesting(std::chrono::milliseconds(300));
  struct Case {
    AccountClientService client;
    QString message;
  };
  const Case cases[] = {
      {AccountClientService(q("http://127.0.0.1:%1").arg(closedPort), &network),
       q("Sunucuya erişilemiyor. İnternet bağlantınızı kontrol edin.")},
      {hanging, q("İstek zaman aşımına uğradı. Sunucu yanıt vermiyor.")},
  };
  for (const auto& c : cases) {
    // A manager built on the failing client; login must throw NetworkException with the case's
    // message.
    AccountManager offline(clock_, c.client, q("https://fallback.invalid"));
    expectThrows<NetworkException>([&] { runTask(offline.login(email, password)); }, c.message);
    // Signing out works offline too.
    runTask(offline.restoreSession());
    ASSERT_TRUE(offline.currentSession().has_value());
    // Logout succeeds while the server is unreachable and still removes the stored session.
    runTask(offline.logout());
    EXPECT_FALSE(offline.currentSession().has_value());
    EXPECT_EQ(stored(AccountManager::kSessionKey), std::nullopt);
    // Logging in through the working manager stores a session again for the next case.
    runTask(device->login(email, password));  // back to a stored session for the next case
  }
}

}  // namespace
}  // namespace plivan
