/*
 * Sends code mails over SMTP through libcurl. fromEnvironment reads the settings from
 * PLIVAN_SMTP_* variables, and mailerFromEnvironment yields no mailer when the URL is unset. send
 * has compose build a whole message (base64 UTF-8 subject and body, CRLF lines, random Message-ID)
 * and streams it to curl_easy_perform through readChunk, which advances an Upload cursor. TLS is
 * required except for loopback hosts, where it is only tried.
 */
#include "server/account/smtp_mailer.h"

#include "server/account/account_secrets.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <mutex>

namespace plivan::server {

namespace {

std::string base64(const std::string& bytes) {
  if (sodium_init() < 0) throw MailError("libsodium could not start");
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // Drops the NUL that the encoded length counts.
  out.resize(out.find('\0'));
  return out;
}

std::string withCrlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a lone LF gains a CR, so "a\nb\r\n" becomes "a\r\nb\r\n" and text already in CRLF form
    // stays unchanged.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// RFC 5322 date in UTC, independent of the process locale.
std::string mailDate(std::int64_t seconds) {
  static const std::array<const char*, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // gmtime_r fills the caller's struct, so concurrent sends do not share the static buffer of
  // gmtime.
  gmtime_r(&time, &utc);
  std::array<char, 64> out{};
  std::snprintf(out.data(), out.size(), "%s, %02d %s %04d %02d:%02d:%02d +0000", days.at(utc.tm_wday),
                utc.tm_mday, months.at(utc.tm_mon), utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return out.data();
}

// "Plivan <noreply@example.com>" → "noreply@example.com"; a bare address stays as it is.
std::string envelopeAddress(const std::string& from) {
  const auto open = from.rfind('<');
  const auto close = from.rfind('>');
  // Uses the last brackets; when '>' comes before '<', the text is returned whole.
  if (open != std::string::npos && close != std::string::npos && close > open) {
    return from.substr(open + 1, close - open - 1);
  }
  return from;
}

bool isLoopbackHost(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  // A URL that cannot be parsed counts as not loopback, so TLS stays required.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
  const std::string name(host);
  curl_free(host);
  return name == "localhost" || name == "[::1]" || name == "::1" || name.rfind("127.", 0) == 0;
}

void initCurlOnce() {
  static std::once_flag once;
  // Every SmtpMailer constructor passes through here, but curl_global_init runs only once even
  // across threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
  // Refers to the caller's text, which must outlive curl_easy_perform; in send it is the local
  // message.
  const std::string& data;
  std::size_t offset = 0;
};

std::size_t readChunk(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t room = size * count;
  // Returning 0 tells libcurl the upload ended: 100 bytes read through a 64-byte buffer come as
  // 64, 36, then 0.
  const std::size_t take = std::min(room, upload->data.size() - upload->offset);
  std::copy_n(upload->data.data() + upload->offset, take, buffer);
  upload->offset += take;
  return take;
}

}  // namespace

std::optional<SmtpSettings> SmtpSettings::fromEnvironment(
    const std::function<const char*(const char*)>& getenv) {
  const auto read = [&](const char* name) {
    const char* value = getenv(name);
    // An unset variable reads as empty, so an empty PLIVAN_SMTP_URL also turns mail off.
    return std::string(value != nullptr ? value : "");
  };
  SmtpSettings settings;
  settings.url = read("PLIVAN_SMTP_URL");
  if (settings.url.empty()) return std::nullopt;
  settings.user = read("PLIVAN_SMTP_USER");
  settings.password = read("PLIVAN_SMTP_PASSWORD");
  settings.from = read("PLIVAN_SMTP_FROM");
  if (settings.from.empty()) settings.from = settings.user;
  return settings;
}

SmtpMailer::SmtpMailer(SmtpSettings settings) : settings_(std::move(settings)) {
  initCurlOnce();
}

std::string SmtpMailer::compose(const MailMessage& message, const std::string& from,
                                std::int64_t nowSeconds) {
  const std::string domain = [&] {
    const std::string address = envelopeAddress(from);
    const auto at = address.find('@');
    // The Message-ID domain is taken from the sender address, or a fixed name when it has no '@'.
    return at == std::string::npos ? std::string("plivan") : address.substr(at + 1);
  }();
  std::string out;
  out += "Date: " + mailDate(nowSeconds) + "\r\n";
  out += "From: " + from + "\r\n";
  out += "To: " + message.to + "\r\n";
  // An RFC 2047 encoded word keeps non-ASCII letters intact in a header.
  out += "Subject: =?UTF-8?B?" + base64(message.subject) + "?=\r\n";
  out += "Message-ID: <" + account_secrets::randomHex16() + "@" + domain + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "\r\n";
  const std::string body = base64(withCrlf(message.text));
  // Splits the base64 body into lines of 76 characters, the MIME limit.
  for (std::size_t i = 0; i < body.size(); i += 76) out += body.substr(i, 76) + "\r\n";
  return out;
}

namespace {

// Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "<" + text + ">".
std::string angleQuoted(const std::string& address) {
  std::string quoted;
  quoted.reserve(address.size() + 2);
  quoted += '<';
  quoted += address;
  quoted += '>';
  return quoted;
}

}  // namespace

void SmtpMailer::send(const MailMessage& message) {
  const std::string data = compose(message, settings_.from, static_cast<std::int64_t>(std::time(nullptr)));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw MailError("E-posta gönderilemedi: libcurl başlatılamadı.");
  CURL* handle = curl.get();
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
      curl_slist_append(nullptr, angleQuoted(message.to).c_str()), &curl_slist_free_all);
  // The envelope sender must be the bare address in brackets, while the From header keeps any
  // display name.
  const std::string mailFrom = angleQuoted(envelopeAddress(settings_.from));
  Upload upload{data};

  curl_easy_setopt(handle, CURLOPT_URL, settings_.url.c_str());
  // Limits the transfer to SMTP schemes, so a URL of any other scheme fails.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Without a user name no login is attempted.
  if (!settings_.user.empty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_USE_SSL,
                   static_cast<long>(isLoopbackHost(settings_.url) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(handle, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readChunk);
  curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  // Keeps libcurl from using signals for its timeouts, which matters with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // The same limit bounds connecting and the whole transfer.
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeLimit.count()));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.timeLimit.count()));

  const CURLcode code = curl_easy_perform(handle);
  // Carries only libcurl's error text, never the recipient or the code.
  if (code != CURLE_OK) throw MailError(std::string("E-posta gönderilemedi: ") + curl_easy_strerror(code));
}

std::shared_ptr<Mailer> mailerFromEnvironment() {
  auto settings = SmtpSettings::fromEnvironment();
  // Without a URL there is no mailer, and the code endpoints answer "eposta_kapali".
  if (!settings) return nullptr;
  return std::make_shared<SmtpMailer>(std::move(*settings));
}

}  // namespace plivan::server
