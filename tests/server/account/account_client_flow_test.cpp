// The program's own AccountManager and AccountClientService, with their real key derivation and
// wrapping, against AccountRoutes behind a real HTTP server on loopback.
#include "core/account/account_exception.h"
#include "core/account/account_manager.h"
#include "core/sync/sync_crypto.h"
#include "server/account/account_routes.h"
#include "server/storage/server_clock.h"
#include "server/storage/sqlite_store.h"
#include "support/run_task.h"
#include "support/test_clock.h"

#include "account_fixture.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

namespace plivan {
namespace {

using server::test::RecordingMailer;
using test::runTask;

// Converts UTF-8 literals to QString.
QString q(const char* text) {
  return QString::fromUtf8(text);
}
// Same for std::string, which the mailer returns.
QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// AccountRoutes behind httplib on 127.0.0.1, the way the server's HTTP front hands requests over.
class LoopbackAccountServer {
 public:
  explicit LoopbackAccountServer(server::AccountRoutes& routes) {
    // Converts each httplib request into an ApiRequest, lower-casing header names; an empty answer
    // from routes.handle becomes 404.
    const auto serve = [&routes](const httplib::Request& in, httplib::Response& out) {
      server::ApiRequest request;
      request.method = in.method;
      request.path = in.path;
      request.body = in.body;
      request.remoteAddress = in.remote_addr;
      for (const auto& [name, value] : in.headers) {
        std::string lower = name;
        // Casting through unsigned char keeps tolower defined for bytes above 127.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers[lower] = value;
      }
      const auto answer = routes.handle(request);
      if (!answer) {
        out.status = 404;
        return;
      }
      out.status = answer->status;
      for (const auto& [name, value] : answer->headers) out.set_header(name, value);
      out.set_content(answer->body, answer->contentType.c_str());
    };
    // Only POST and DELETE are registered, with a pattern that matches every path.
    http_.Post(".*", serve);
    http_.Delete(".*", serve);
    // Bound and listening here: a client connecting before the loop runs waits in the backlog.
    port_ = http_.bind_to_any_port("127.0.0.1");
    // The destructor calls stop() before join(), since the listen loop returns only once stopped.
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  ~LoopbackAccountServer() {
    http_.stop();
    thread_.join();
  }
  // Uses the port picked by bind_to_any_port.
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

 private:
  httplib::Server http_;
  int port_ = 0;
  std::thread thread_;
};

class AccountClientFlowTest : public ::testing::Test {
 protected:
  // The lower-case form of the address that the first test registers with spaces and capitals.
  const QString email = q("usta@atolye.com");
  const QString password = q("Guclu-Parola-1");

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("plivan-account-flow-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    store_ = std::make_unique<server::SqliteStore>(folder_ / "server.sqlite");
    freshDevice();
  }
  void TearDown() override {
    // Torn down in reverse dependency order: the HTTP thread calls into routes_, and routes_ is
    // built over store_.
    http_.reset();
    routes_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
  }

  void startServer(server::AccountOptions options = {}, bool withMail = true) {
    // Every server here gets minimal() hash limits and a log callback that discards its input.
    options.hashLimits = server::LoginHashLimits::minimal();
    options.log = [](const std::string&) {
    };
    // Resetting http_ first stops the old server before its routes are replaced on the next line.
    http_.reset();
    // With withMail false, the routes get a null mailer.
    routes_ = std::make_unique<server::AccountRoutes>(*store_, serverClock_, withMail ? mailer_ : nullptr,
                                                      std::move(options));
    http_ = std::make_unique<LoopbackAccountServer>(*routes_);
  }

  // The key store is one process-wide map: a "new device" is that map without account entries.
  void freshDevice() {
    // Removes both account entries, so the next AccountManager starts without a session or master
    // key.
    runTask(keys_.deleteKey(AccountManager::kSessionKey));
    runTask(keys_.deleteKey(AccountManager::kMasterKeyKey));
  }
  std::unique_ptr<AccountManager> device() {
    // Each call builds a new AccountManager over the same network manager, key store and test
    // clock; the fallback URL uses the reserved .invalid domain.
    return std::make_unique<AccountManager>(clock_, AccountClientService(http_->baseUrl(), &network_),
                                            q("https://fallback.invalid"));
  }
  std::optional<QString> stored(const QString& name) { return runTask(keys_.readKey(name)); }
  // The last code the recording mailer sent to that address.
  QString mailedCode(const QString& to) { return q(mailer_->lastCode(to.toStdString())); }

  std::filesystem::path folder_;
  server::ManualServerClock serverClock_;
  std::unique_ptr<server::SqliteStore> store_;
  std::shared_ptr<RecordingMailer> mailer_ = std::make_shared<RecordingMailer>();
  std::unique_ptr<server::AccountRoutes> routes_;
  std::unique_ptr<LoopbackAccountServer> http_;
  test::TestClock clock_;
  SecureKeyStorage keys_;
  QNetworkAccessManager network_;
};

TEST_F(AccountClientFlowTest, RegisterVerifyLoginElsewhereChangePasswordDropTheCopyAndDelete) {
  startServer();
  auto first = device();
  // Registering with spaces and capitals, then logging in later with the lower-case email, shows
  // the server normalises the address.
  const AuthSession registered = runTask(first->registerAccount(q("  USTA@Atolye.com "), password));
  const QString masterKey = *stored(AccountManager::kMasterKeyKey);
  // kasaId is the vault id derived from the master key stored on this device.
  EXPECT_EQ(registered.profile.kasaId, SyncCrypto::deriveCredentials(masterKey).vaultId);
  EXPECT_TRUE(registered.profile.anahtarEmanetiVar);  // the copy the client uploads right away
  EXPECT_FALSE(registered.profile.epostaDogrulandi);

  // Picks a code that differs from the mailed one: 000000, or 000001 if that was the real code.
  EXPECT_THROW(runTask(first->epostaDogrula(mailedCode(email) == q("000000") ? q("000001") : q("000000"))),
               InvalidVerificationCodeException);
  runTask(first->epostaDogrula(mailedCode(email)));
  EXPECT_TRUE(first->currentSession()->profile.epostaDogrulandi);
  runTask(first->logout());

  freshDevice();
  auto second = device();
  const AuthSession again = runTask(second->login(email, password));
  // A device with no keys gets back the same master key at login while anahtarEmanetiVar is true.
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), masterKey);
  EXPECT_EQ(again.profile.hesapId, registered.profile.hesapId);
  EXPECT_TRUE(again.profile.epostaDogrulandi);
  EXPECT_TRUE(again.profile.anahtarEmanetiVar);

  // The new password comes first; repeating the call with the old password fails because it has
  // already changed.
  runTask(second->changePassword(q("Yeni-Parola-22"), password));
  EXPECT_THROW(runTask(second->changePassword(q("Baska-Parola-33"), password)), InvalidCredentialsException);
  runTask(second->anahtarEmanetiSil());
  EXPECT_FALSE(second->currentSession()->profile.anahtarEmanetiVar);

  freshDevice();
  auto third = device();
  EXPECT_THROW(runTask(third->login(email, password)), InvalidCredentialsException);
  const AuthSession changed = runTask(third->login(email, q("Yeni-Parola-22")));
  // After the copy is dropped, the master key stored at login is still the same one.
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), masterKey);
  EXPECT_FALSE(changed.profile.anahtarEmanetiVar);

  // Deletion needs the current password; afterwards the key is gone, login fails, and the address
  // can register again.
  EXPECT_THROW(runTask(third->deleteAccount(password)), InvalidCredentialsException);
  runTask(third->deleteAccount(q("Yeni-Parola-22")));
  EXPECT_EQ(stored(AccountManager::kMasterKeyKey), std::nullopt);
  EXPECT_THROW(runTask(device()->login(email, q("Yeni-Parola-22"))), InvalidCredentialsException);
  // The address is free again.
  EXPECT_FALSE(runTask(device()->registerAccount(email, password)).profile.hesapId.isEmpty());
}

TEST_F(AccountClientFlowTest, PasswordResetWithEverySourceOfTheVaultKey) {
  std::vector<std::string> droppedVaults;
  server::AccountOptions options;
  // Records the digest of each vault the server drops during a reset.
  options.deleteVault = [&](server::SqlSession&, const std::string& digest) {
    droppedVaults.push_back(digest);
  };
  startServer(options);

  // device keeps the owner's key store (freshDevice is skipped), serverCopy fetches the copy,
  // phrase uses the recovery phrase, and newVault starts a new vault.
  enum class Source { device, serverCopy, phrase, newVault };
  for (const Source kind : {Source::device, Source::serverCopy, Source::phrase, Source::newVault}) {
    SCOPED_TRACE(static_cast<int>(kind));
    freshDevice();
    // Each case uses its own address, because accounts from earlier iterations stay in the store.
    const QString mail = q("sifirla%1@atolye.com").arg(static_cast<int>(kind));
    auto owner = device();
    runTask(owner->registerAccount(mail, password));
    runTask(owner->epostaDogrula(mailedCode(mail)));  // codes for a reset go to confirmed addresses only
    const QString oldKey = *stored(AccountManager::kMasterKeyKey);
    // The phrase is made before the device's keys are cleared.
    const QString phrase = runTask(owner->kurtarmaAnahtariOlustur()).phrase;
    if (kind != Source::device) freshDevice();

    auto resetting = device();
    // The address is sent in upper case, and the reply is this fixed text.
    EXPECT_EQ(runTask(resetting->sifreSifirlamaBaslat(mail.toUpper())),
              q("Adres kayıtlı ve doğrulanmışsa şifre sıfırlama kodu gönderildi."));
    EXPECT_FALSE(runTask(resetting->kodDogrula(mail, mailedCode(mail))).isEmpty());
    ResetPasswordSource source = CihazAnahtariSource{};
    if (kind == Source::serverCopy) {
      const auto copy = runTask(resetting->sifreSifirlaAnahtarAl());
      ASSERT_TRUE(copy.has_value());
      // The copy, encoded as base64url without padding, equals the stored master key.
      EXPECT_EQ(crypto::toBase64UrlNoPadding(*copy), oldKey);
      source = SunucuEmanetiSource{};
    } else if (kind == Source::phrase) {
      source = KurtarmaKelimeleriSource{phrase};
    } else if (kind == Source::newVault) {
      source = YeniKasaSource{};
    }
    // The chosen source supplies the vault key as the reset completes.
    runTask(resetting->sifreSifirlamaTamamla(source, q("Sifirlanmis-Parola-3")));

    freshDevice();
    auto later = device();
    EXPECT_THROW(runTask(later->login(mail, password)), InvalidCredentialsException);
    const AuthSession session = runTask(later->login(mail, q("Sifirlanmis-Parola-3")));
    const QString newKey = *stored(AccountManager::kMasterKeyKey);
    // In every case, the session's kasaId matches the key now stored.
    EXPECT_EQ(session.profile.kasaId, SyncCrypto::deriveCredentials(newKey).vaultId);
    // newVault is the last case, so the earlier empty checks on droppedVaults are not disturbed by
    // its one entry.
    if (kind == Source::newVault) {
      EXPECT_NE(newKey, oldKey);
      const auto old = SyncCrypto::deriveCredentials(oldKey);
      EXPECT_EQ(droppedVaults,
                std::vector<std::string>{SyncCrypto::hashAuthToken(old.authToken).toStdString()});
    } else {
      EXPECT_EQ(newKey, oldKey);
      EXPECT_TRUE(droppedVaults.empty());
    }
  }
}

TEST_F(AccountClientFlowTest, TheServicesRefusalsArriveAsTheClientsExceptions) {
  startServer();
  auto owner = device();
  runTask(owner->registerAccount(email, password));
  // A second registration of the same address is refused.
  EXPECT_THROW(runTask(device()->registerAccount(email, password)), EmailAlreadyInUseException);

  const QString code = mailedCode(email);
  const QString wrong = code == q("000000") ? q("000001") : q("000000");
  // Four wrong codes are refused, the fifth attempt blocks the code, and after that even the right
  // code is refused.
  for (int i = 0; i < 4; ++i)
    EXPECT_THROW(runTask(owner->epostaDogrula(wrong)), InvalidVerificationCodeException);
  EXPECT_THROW(runTask(owner->epostaDogrula(wrong)), CodeBlockedException);
  EXPECT_THROW(runTask(owner->epostaDogrula(code)), CodeBlockedException);

  runTask(owner->epostaDogrulamaIste());
  // The new code is used 1 ms after its lifetime ends, so it has expired.
  serverClock_.advanceMs(server::AccountRoutes::kCodeLifetimeMs + 1);
  EXPECT_THROW(runTask(owner->epostaDogrula(mailedCode(email))), CodeExpiredException);

  runTask(owner->epostaDogrulamaIste());
  runTask(owner->epostaDogrula(mailedCode(email)));
  runTask(device()->sifreSifirlamaBaslat(email));
  const QString resetCode = mailedCode(email);
  runTask(device()->kodDogrula(email, resetCode));
  // A reset code works once; a second use is refused, and use with an address that has no reset
  // gives not found.
  EXPECT_THROW(runTask(device()->kodDogrula(email, resetCode)), CodeAlreadyUsedException);
  EXPECT_THROW(runTask(device()->kodDogrula(q("kimse@atolye.com"), resetCode)), CodeNotFoundException);

  // Logins beyond the limit: the client reads the code and shows its own waiting text.
  server::AccountRateRules rules;
  // maxHits is read from a default-constructed AccountRateRules, and the next login past that
  // count is expected to be refused.
  for (int i = 0; i < rules.loginPerEmail.maxHits; ++i) runTask(device()->login(email, password));
  try {
    runTask(device()->login(email, password));
    ADD_FAILURE() << "no limit";
  } catch (const RateLimitExceededException& e) {
    // The exception keeps the HTTP status, 429.
    EXPECT_EQ(e.statusCode(), 429);
  }

  // A server without mail and without key escrow.
  server::AccountOptions closed;
  closed.keyEscrowEnabled = false;
  // Replaces the server while the same store stays in place.
  startServer(closed, /*withMail=*/false);
  freshDevice();
  auto other = device();
  const AuthSession session = runTask(other->registerAccount(q("kalfa@atolye.com"), password));
  EXPECT_FALSE(session.profile.anahtarEmanetiVar);  // the upload was refused quietly
  // Without a mailer, both verification and reset requests fail with
  // EmailServiceUnavailableException.
  EXPECT_THROW(runTask(other->epostaDogrulamaIste()), EmailServiceUnavailableException);
  EXPECT_THROW(runTask(other->sifreSifirlamaBaslat(q("kalfa@atolye.com"))), EmailServiceUnavailableException);
}

}  // namespace
}  // namespace plivan
