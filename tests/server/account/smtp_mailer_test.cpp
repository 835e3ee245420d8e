/*
 * Tests SmtpMailer against a fake SMTP server that runs on its own thread. SmtpListener binds a
 * loopback port in its constructor and starts serve(). serve() accepts one client, answers each
 * command line, and stores the AUTH credentials, envelope addresses and message data in a map. The
 * tests call finished(), which joins that thread, before reading the map. The tests cover the
 * login, envelope and encoded content of a sent mail, two failure cases, and reading settings from
 * the environment.
 */
#include "server/account/smtp_mailer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plivan::server {
namespace {

// The output buffer is sized to the input because decoded base64 is never longer than its text. CR
// and LF in the text are ignored, so wrapped base64 decodes, and a decode error fails the test.
std::string fromBase64(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                              text.size(), "\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  out.resize(length);
  return out;
}

// A one-connection SMTP server on 127.0.0.1 that records what a client sends. It offers AUTH PLAIN
// and no STARTTLS, like a relay on the same machine; `refuseRecipient` makes it reject RCPT.
class SmtpListener {
 public:
  // The address is zero-initialized, so the port is 0 and the kernel picks a free one. getsockname
  // then reads the chosen port back into port_.
  explicit SmtpListener(bool refuseRecipient = false) : refuseRecipient_(refuseRecipient) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // Shutting the listener down makes a pending accept fail, so serve() returns and join does not
  // hang when no client ever connected.
  ~SmtpListener() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable()) thread_.join();
  }

  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // Waits for the conversation to end and returns what was recorded.
  std::map<std::string, std::string> finished() {
    if (thread_.joinable()) thread_.join();
    return recorded_;
  }

 private:
  void serve() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::string buffer;
    const auto say = [client](const std::string& line) {
      (void)::send(client, line.data(), line.size(), MSG_NOSIGNAL);
    };
    // Returns one line without its CRLF and keeps any extra bytes in buffer for the next call, so
    // pipelined commands are not lost. Returns false when the peer closes or recv fails.
    const auto readLine = [&](std::string& line) {
      for (;;) {
        const auto end = buffer.find("\r\n");
        if (end != std::string::npos) {
          line = buffer.substr(0, end);
          buffer.erase(0, end + 2);
          return true;
        }
        char chunk[4096];
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
      }
    };
    say("220 localhost ESMTP test\r\n");
    std::string line;
    while (readLine(line)) {
      // rfind with position 0 matches only at the start, which makes it a prefix test.
      if (line.rfind("EHLO", 0) == 0) {
        say("250-localhost\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
      } else if (line.rfind("AUTH PLAIN", 0) == 0) {
        // "AUTH PLAIN " is 11 characters, so anything after it is the initial response. Without
        // one, the server sends a 334 challenge and reads the credentials from the next line.
        std::string credentials = line.size() > 11 ? line.substr(11) : std::string();
        if (credentials.empty()) {
          say("334 \r\n");
          if (!readLine(credentials)) break;
        }
        recorded_["auth"] = fromBase64(credentials);
        say("235 2.7.0 ok\r\n");
      } else if (line.rfind("MAIL FROM:", 0) == 0) {
        // Skips the 10 characters of "MAIL FROM:" and keeps the angle brackets, which the test
        // expects.
        recorded_["from"] = line.substr(10);
        say("250 ok\r\n");
      } else if (line.rfind("RCPT TO:", 0) == 0) {
        recorded_["to"] = line.substr(8);
        say(refuseRecipient_ ? "550 5.1.1 no such user\r\n" : "250 ok\r\n");
      } else if (line == "DATA") {
        say("354 go on\r\n");
        std::string data;
        while (readLine(line) && line != ".") data += line + "\r\n";
        recorded_["data"] = data;
        say("250 queued\r\n");
      } else if (line == "QUIT") {
        say("221 bye\r\n");
        break;
      } else if (line == "RSET" || line == "NOOP") {
        say("250 ok\r\n");
      } else {
        say("502 unknown\r\n");
      }
    }
    ::close(client);
  }

  // Set once in the constructor and read only by the server thread.
  bool refuseRecipient_;
  int listener_ = -1;
  unsigned short port_ = 0;
  std::thread thread_;
  std::map<std::string, std::string> recorded_;
};

TEST(SmtpMailerTest, SendsTheCodeMailWithLoginEnvelopeAndEncodedTurkishText) {
  SmtpListener server;
  SmtpSettings settings;
  settings.url = server.url();
  settings.user = "posta";
  settings.password = "gizli-parola";
  settings.from = "Plivan <noreply@atolye.com.tr>";
  SmtpMailer mailer(settings);
  mailer.send(verificationCodeMail("usta@atolye.com.tr", "042917"));

  auto recorded = server.finished();
  // The expected value has 19 bytes: NUL, "posta" (5), NUL, "gizli-parola" (12).
  EXPECT_EQ(recorded["auth"], std::string("\0posta\0gizli-parola", 19));
  EXPECT_EQ(recorded["from"], "<noreply@atolye.com.tr>");
  EXPECT_EQ(recorded["to"], "<usta@atolye.com.tr>");
  const std::string& data = recorded["data"];
  EXPECT_NE(data.find("From: Plivan <noreply@atolye.com.tr>\r\n"), std::string::npos);
  EXPECT_NE(data.find("To: usta@atolye.com.tr\r\n"), std::string::npos);
  EXPECT_NE(data.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
  const auto subjectAt = data.find("Subject: =?UTF-8?B?");
  ASSERT_NE(subjectAt, std::string::npos);
  const auto subjectEnd = data.find("?=\r\n", subjectAt);
  // The offset 19 is the length of "Subject: =?UTF-8?B?", so the substring is the base64 payload
  // before "?=".
  EXPECT_EQ(fromBase64(data.substr(subjectAt + 19, subjectEnd - subjectAt - 19)),
            "Plivan e-posta doğrulama kodu");
  // Everything after the blank line that ends the headers is decoded as base64, so the body must
  // be base64 encoded.
  const std::string body = fromBase64(data.substr(data.find("\r\n\r\n") + 4));
  EXPECT_NE(body.find("6 haneli kodunuz: 042917\r\n"), std::string::npos);
  EXPECT_NE(body.find("Kod 10 dakika geçerlidir"), std::string::npos);
}

TEST(SmtpMailerTest, ARefusedRecipientOrAnAbsentServerIsAMailError) {
  {
    SmtpListener server(/*refuseRecipient=*/true);
    SmtpMailer mailer(SmtpSettings{server.url(), "", "", "noreply@atolye.com.tr"});
    // The server answers RCPT with 550, and send must turn that into MailError.
    EXPECT_THROW(mailer.send(passwordResetCodeMail("kimse@atolye.com.tr", "000001")), MailError);
  }
  std::string closedUrl;
  { closedUrl = SmtpListener().url(); }  // the port is free again once the listener is gone
  SmtpMailer mailer(SmtpSettings{closedUrl, "", "", "noreply@atolye.com.tr"});
  try {
    mailer.send(passwordResetCodeMail("usta@atolye.com.tr", "123456"));
    ADD_FAILURE() << "no error";
  } catch (const MailError& error) {
    // The error text must not reveal the code being mailed.
    EXPECT_EQ(std::string(error.what()).find("123456"), std::string::npos);
  }
}

TEST(SmtpMailerTest, SettingsComeFromTheEnvironmentAndAreAbsentWithoutAnAddress) {
  std::map<std::string, std::string> environment{{"PLIVAN_SMTP_URL", "smtps://posta.atolye.com.tr:465"},
                                                 {"PLIVAN_SMTP_USER", "noreply@atolye.com.tr"},
                                                 {"PLIVAN_SMTP_PASSWORD", "parola"}};
  // Stands in for getenv: unknown names give nullptr, like an unset variable.
  const auto getenv = [&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  const auto settings = SmtpSettings::fromEnvironment(getenv);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->url, "smtps://posta.atolye.com.tr:465");
  EXPECT_EQ(settings->password, "parola");
  EXPECT_EQ(settings->from, "noreply@atolye.com.tr");  // the user when no sender is given
  // An empty URL counts as no address, so no settings are produced.
  environment["PLIVAN_SMTP_URL"] = "";
  EXPECT_FALSE(SmtpSettings::fromEnvironment(getenv).has_value());
}

}  // namespace
}  // namespace plivan::server
