#pragma once

#include "server/account/mailer.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plivan::server {

struct SmtpSettings {
  std::string url;  // smtps://host:465 (TLS from the start) or smtp://host:587 (STARTTLS)
  std::string user;
  std::string password;
  std::string from;  // "noreply@example.com" or "Plivan <noreply@example.com>"
  // The whole conversation must end within this; the client waits 10 s for the answer that
  // follows the mail.
  std::chrono::milliseconds timeLimit{8000};

  // From PLIVAN_SMTP_URL, PLIVAN_SMTP_USER, PLIVAN_SMTP_PASSWORD and PLIVAN_SMTP_FROM; absent when
  // PLIVAN_SMTP_URL is unset or empty (the service then answers "eposta_kapali").
  static std::optional<SmtpSettings> fromEnvironment(const std::function<const char*(const char*)>& getenv =
                                                         [](const char* name) { return std::getenv(name); });
};

// Sends mail over SMTP with libcurl. A plain smtp:// address must upgrade with STARTTLS, except for a
// relay on this machine (127.0.0.0/8, ::1, localhost), so the password never crosses a network in
// the clear.
class SmtpMailer final : public Mailer {
 public:
  explicit SmtpMailer(SmtpSettings settings);
  void send(const MailMessage& message) override;

  // The whole message as it goes after DATA (headers, blank line, base64 body), with CRLF lines.
  static std::string compose(const MailMessage& message, const std::string& from, std::int64_t nowSeconds);

 private:
  SmtpSettings settings_;
};

// The mailer the server runs with: SMTP when PLIVAN_SMTP_URL is set, otherwise none (nullptr).
std::shared_ptr<Mailer> mailerFromEnvironment();

}  // namespace plivan::server
