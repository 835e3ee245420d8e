/*
 * Shared setup for the account tests: each test gets a fresh SQLite file in its own temporary
 * folder, a manual clock, a mailer that records mail instead of sending it, and an AccountRoutes
 * built over all three. Helpers turn JSON into ApiRequest calls and turn responses back into an
 * Answer. They also chain the client's steps (register, log in, verify with the mailed code,
 * request and check a reset), so a test can start from any stage. Tests learn codes only through
 * the mailer, whose lastCode reads them back out of the recorded mail text. Teardown destroys the
 * routes, then the store, then the folder.
 */
#pragma once

#include "server/account/account_routes.h"
#include "server/account/account_secrets.h"
#include "server/account/mailer.h"
#include "server/storage/server_clock.h"
#include "server/storage/sqlite_store.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace plivan::server::test {

// Keeps every mail instead of sending it; can be told to fail like an unreachable SMTP server.
class RecordingMailer final : public Mailer {
 public:
  void send(const MailMessage& message) override {
    // When failing is set, the mail is thrown away before it is recorded, so sent and countTo only
    // ever reflect delivered mail.
    if (failing) throw MailError("E-posta gönderilemedi: bağlantı kurulamadı");
    sent.push_back(message);
  }
  // The six digits after "kodunuz: " in the last mail to `to`; empty when there was none.
  std::string lastCode(const std::string& to) const {
    // It walks backwards so that a resent or newer code wins over earlier ones to the same
    // address.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->to != to) continue;
      const auto at = it->text.find("kodunuz: ");
      // Only the newest mail to the address is examined. If that mail has no marker, the result is
      // empty even when an older mail had a code.
      if (at == std::string::npos) return {};
      // The offset 9 is the length of the marker "kodunuz: ", so the six characters right after it
      // are taken.
      return it->text.substr(at + 9, 6);
    }
    return {};
  }
  std::size_t countTo(const std::string& to) const {
    std::size_t count = 0;
    for (const auto& mail : sent) count += mail.to == to ? 1 : 0;
    return count;
  }

  std::vector<MailMessage> sent;
  bool failing = false;
};

// Values in the forms the client sends; `seed` makes them differ per account.
inline std::string hex64(char seed) {
  // Every character is the seed, so hex64('a') is 64 copies of 'a'. A seed gives valid lower-case
  // hex only if it is 0-9 or a-f, which is why the tests stick to such seeds.
  return std::string(64, seed);
}
inline std::string vaultIdOf(char seed) {
  return "kasa_" + std::string(32, seed);
}
inline std::string wrappedKeyOf(char seed) {
  return nlohmann::json{
      {"v", 1}, {"iv", std::string(16, seed)}, {"ct", std::string(44, seed)}, {"mac", std::string(24, seed)}}
      .dump();
}
inline const std::string& escrowKey() {
  static const std::string key = "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE=";  // 32 × "A"
  return key;
}

// If the routes gave no response, an Answer keeps status 0 and a null body, so comparisons against
// real statuses fail visibly.
struct Answer {
  int status = 0;
  nlohmann::json body;
  std::optional<std::string> retryAfter;
  // This returns the error code from the "hata" field, or an empty string on success responses
  // that have no such field.
  std::string code() const { return body.value("hata", std::string()); }
};

// A real SQLite file in a private folder, a clock the test moves, a recording mailer.
class AccountFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two random_device draws name the folder, so concurrently running tests do not share a
    // database file.
    folder_ =
        std::filesystem::temp_directory_path() /
        ("plivan-account-" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    store_ = std::make_unique<SqliteStore>(dbFile());
    mailer_ = std::make_shared<RecordingMailer>();
    // The routes are built last because they are constructed from *store_ and the clock.
    routes_ = makeRoutes(mailer_, {});
  }
  void TearDown() override {
    // Teardown order matters: the routes go before the store they were built on, and the store is
    // closed before its folder is removed.
    routes_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path dbFile() const { return folder_ / "server.sqlite"; }

  std::unique_ptr<AccountRoutes> makeRoutes(std::shared_ptr<Mailer> mailer, AccountOptions options) {
    // Every route set made here uses LoginHashLimits::minimal(), whatever the caller passed. Only
    // a test that constructs AccountRoutes itself gets other limits.
    options.hashLimits = LoginHashLimits::minimal();
    if (!options.log)
      options.log = [this](const std::string& line) {
        logLines_.push_back(line);
      };
    return std::make_unique<AccountRoutes>(*store_, clock_, std::move(mailer), std::move(options));
  }

  Answer call(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body,
              const std::string& token = {}, const std::string& address = "198.51.100.7") {
    // An absent body is sent as an empty string, which the request reader accepts as an empty
    // request.
    return callWith(*routes_, method, path, body ? body->dump() : std::string(), token, address);
  }

  static Answer callWith(AccountRoutes& routes, const std::string& method, const std::string& path,
                         const std::string& body, const std::string& token, const std::string& address) {
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.body = body;
    request.remoteAddress = address;
    // With an empty token no authorization header is sent at all, unlike a wrong token, which is
    // sent as a Bearer value.
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    const auto response = routes.handle(request);
    // handle returns nothing for paths outside the account routes, so this fails the test and then
    // yields a default Answer.
    EXPECT_TRUE(response.has_value()) << path;
    if (!response) return {};
    Answer answer;
    answer.status = response->status;
    // Parsing with exceptions off turns a non-JSON body into a discarded value instead of throwing
    // inside the helper.
    answer.body = nlohmann::json::parse(response->body, nullptr, false);
    for (const auto& [name, value] : response->headers) {
      // Only Retry-After is copied from the headers. If it appears more than once, the last value
      // wins.
      if (name == "Retry-After") answer.retryAfter = value;
    }
    return answer;
  }

  // Registers with secret hex64(seed) and vault seed; returns the session token.
  std::string registerAccount(const std::string& email, char seed) {
    // The vault token digest is hex64(seed + 1). For seed 'a' it is 64 'b's, which is the digest
    // later expected in the vault-deletion test.
    const Answer answer = call("POST", "/v1/hesap/kayit",
                               nlohmann::json{{"eposta", email},
                                              {"giris_gizlisi", hex64(seed)},
                                              {"kasa_id", vaultIdOf(seed)},
                                              {"sarili_anahtar", wrappedKeyOf(seed)},
                                              {"kasa_belirtec_ozeti", hex64(static_cast<char>(seed + 1))},
                                              {"cihaz_adi", "Plivan İstemcisi"}});
    EXPECT_EQ(answer.status, 201) << answer.body.dump();
    return answer.body.value("oturum_belirteci", std::string());
  }

  Answer login(const std::string& email, const std::string& secret) {
    return call(
        "POST", "/v1/hesap/giris",
        nlohmann::json{{"eposta", email}, {"giris_gizlisi", secret}, {"cihaz_adi", "Plivan İstemcisi"}});
  }

  // Registers and confirms the address with the mailed code; returns the session token.
  std::string verifiedAccount(const std::string& email, char seed) {
    const std::string token = registerAccount(email, seed);
    // The code comes from the newest mail to the address, which right after registration is the
    // verification mail.
    const Answer verified =
        call("POST", "/v1/hesap/eposta-dogrula", nlohmann::json{{"kod", mailer_->lastCode(email)}}, token);
    EXPECT_EQ(verified.status, 200) << verified.body.dump();
    return token;
  }

  // Steps one and two of a password reset; returns the answer of the code check.
  Answer resetToken(const std::string& email) {
    EXPECT_EQ(call("POST", "/v1/hesap/sifre-sifirla-iste", nlohmann::json{{"eposta", email}}).status, 200);
    // The reset request sends a new mail, so lastCode now picks up the reset code rather than the
    // earlier verification code.
    return call("POST", "/v1/hesap/sifre-sifirla-dogrula",
                nlohmann::json{{"eposta", email}, {"kod", mailer_->lastCode(email)}});
  }

  std::int64_t count(const std::string& sql, const SqlParams& params = {}) {
    std::int64_t result = 0;
    // This reads column 0 of row 0, so the SQL must produce at least one row, as a COUNT(*) always
    // does.
    store_->transaction([&](SqlSession& session) { result = session.query(sql, params)[0].integer(0); });
    return result;
  }

  std::filesystem::path folder_;
  ManualServerClock clock_;
  std::unique_ptr<SqliteStore> store_;
  std::shared_ptr<RecordingMailer> mailer_;
  std::unique_ptr<AccountRoutes> routes_;
  std::vector<std::string> logLines_;
};

}  // namespace plivan::server::test
