#pragma once

#include "server/account/account_secrets.h"
#include "server/account/mailer.h"
#include "server/account/rate_limiter.h"
#include "server/http/api_routes.h"
#include "server/storage/server_clock.h"
#include "server/storage/sql_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plivan::server {

class AccountRequestReader;

// How often each kind of request may come. Login and registration each cost an Argon2id run, so
// the per-address rules also bound the work one caller can cause.
struct AccountRateRules {
  static constexpr std::int64_t kMinute = 60'000;
  RateRule loginPerEmail{10, 15 * kMinute};
  RateRule loginPerAddress{50, 15 * kMinute};
  RateRule registerPerAddress{10, 60 * kMinute};
  RateRule codeRequestPerEmail{5, 60 * kMinute};
  RateRule codeRequestPerAddress{20, 60 * kMinute};
  RateRule codeCheckPerAddress{30, 15 * kMinute};
  RateRule resetPerAddress{30, 15 * kMinute};        // escrow for reset, prepare recovery, apply reset
  RateRule secretCheckPerAccount{10, 15 * kMinute};  // change password, delete account
};

struct AccountOptions {
  LoginHashLimits hashLimits = LoginHashLimits::interactive();
  // Off: the service keeps no copy of vault keys and answers "emanet_kapali".
  bool keyEscrowEnabled = true;
  AccountRateRules rates;
  // Deletes the sync records of the vault with this token digest, inside the transaction of a
  // password reset that starts a new vault and asked for the old data to go.
  std::function<void(SqlSession&, const std::string& vaultTokenDigest)> deleteVault;
  // One line per event, never with a secret; standard error when unset.
  std::function<void(const std::string& line)> log;
};

// The account service below "/v1/hesap": accounts bound to a vault, sessions, six-digit codes by
// mail, the three-step password reset, recovery data and the key escrow. All state lives in the
// store, so several server processes can answer for one database. A store failure (SqlError)
// passes to the caller, which answers it with a 5xx.
class AccountRoutes final : public ApiRoutes {
 public:
  static constexpr std::int64_t kCodeLifetimeMs = 10 * 60'000;
  static constexpr std::int64_t kCodeMaxWrongTries = 5;
  static constexpr std::int64_t kResetTokenLifetimeMs = 15 * 60'000;
  static constexpr std::size_t kMaxBodyBytes = 16 * 1024;

  // Without a mailer the endpoints that must send a code answer "eposta_kapali"; registration still
  // works and an operator marks the address verified (runAccountVerifyCommand).
  AccountRoutes(SqlStore& store, const ServerClock& clock, std::shared_ptr<Mailer> mailer,
                AccountOptions options = {});

  std::optional<ApiResponse> handle(const ApiRequest& request) override;

 private:
  ApiResponse registerAccount(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse login(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse requestEmailVerification(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse verifyEmail(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse requestPasswordReset(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse verifyPasswordResetCode(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse keyEscrowForReset(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse prepareRecovery(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse applyPasswordReset(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse changePassword(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse setRecovery(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse uploadKeyEscrow(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse deleteKeyEscrow(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse logout(const ApiRequest& request, AccountRequestReader& in);
  ApiResponse deleteAccount(const ApiRequest& request, AccountRequestReader& in);

  // Sends a code mail after its transaction committed; false (and a log line) when it failed.
  bool sendMail(const MailMessage& message);
  void log(const std::string& line) const;

  SqlStore& store_;
  const ServerClock& clock_;
  std::shared_ptr<Mailer> mailer_;
  AccountOptions options_;
  LoginSecretHasher hasher_;
};

}  // namespace plivan::server
