#pragma once

#include <stdexcept>
#include <string>

namespace plivan::server {

struct MailMessage {
  std::string to;  // one plain address, checked by the request reader
  std::string subject;
  std::string text;  // UTF-8 plain text
};

// Sending failed (server unreachable, refused, timed out). The message names no secret.
class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sends the account service's code mails. Called outside any store transaction.
class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual void send(const MailMessage& message) = 0;
};

// The mails of the account service, in Turkish.
MailMessage verificationCodeMail(const std::string& to, const std::string& code);
MailMessage passwordResetCodeMail(const std::string& to, const std::string& code);

}  // namespace plivan::server
