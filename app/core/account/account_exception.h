#pragma once

#include "base/errors.h"

#include <exception>
#include <optional>

namespace plivan {

// Base of the account failures: the message and, when the service answered, its HTTP status.
class AccountException : public PlivanError {
 public:
  explicit AccountException(const QString& message, std::optional<int> statusCode = std::nullopt)
      : PlivanError(message), statusCode_(statusCode) {}
  std::optional<int> statusCode() const { return statusCode_; }

 private:
  std::optional<int> statusCode_;
};

#define PLIVAN_ACCOUNT_EXCEPTION(Name)        \
  class Name : public AccountException {      \
   public:                                    \
    using AccountException::AccountException; \
  };

PLIVAN_ACCOUNT_EXCEPTION(InvalidCredentialsException)
PLIVAN_ACCOUNT_EXCEPTION(AccountNotFoundException)
PLIVAN_ACCOUNT_EXCEPTION(EmailAlreadyInUseException)
PLIVAN_ACCOUNT_EXCEPTION(InvalidVerificationCodeException)
PLIVAN_ACCOUNT_EXCEPTION(CodeBlockedException)
PLIVAN_ACCOUNT_EXCEPTION(CodeExpiredException)
PLIVAN_ACCOUNT_EXCEPTION(CodeAlreadyUsedException)
PLIVAN_ACCOUNT_EXCEPTION(CodeNotFoundException)
PLIVAN_ACCOUNT_EXCEPTION(EmailServiceUnavailableException)
PLIVAN_ACCOUNT_EXCEPTION(InvalidRequestException)
PLIVAN_ACCOUNT_EXCEPTION(InvalidResetTokenException)
PLIVAN_ACCOUNT_EXCEPTION(ConfirmationRequiredException)
PLIVAN_ACCOUNT_EXCEPTION(KeyEscrowUnavailableException)
PLIVAN_ACCOUNT_EXCEPTION(KeyEscrowNotFoundException)
PLIVAN_ACCOUNT_EXCEPTION(VaultIdMismatchException)
PLIVAN_ACCOUNT_EXCEPTION(NetworkException)
PLIVAN_ACCOUNT_EXCEPTION(KeyWrappingException)
PLIVAN_ACCOUNT_EXCEPTION(InvalidRecoveryPhraseException)

#undef PLIVAN_ACCOUNT_EXCEPTION

class RateLimitExceededException : public AccountException {
 public:
  RateLimitExceededException(const QString& message, std::optional<int> statusCode,
                             std::optional<int> retryAfter = std::nullopt)
      : AccountException(message, statusCode), retryAfter_(retryAfter) {}
  std::optional<int> retryAfter() const { return retryAfter_; }

 private:
  std::optional<int> retryAfter_;
};

// The text the account screen shows for a failure: fixed per exception class (matched exactly,
// not by base class), otherwise "İşlem sırasında bir hata oluştu: " and the failure's message.
QString accountErrorText(const std::exception& error);

}  // namespace plivan
