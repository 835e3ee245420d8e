/*
 * Runs the server binary as a child process with faulty or incomplete command lines and checks
 * that each is refused with exit code 2, nothing on standard output and, where the case gives one,
 * a fragment of the message on standard error. runServer collects the exit code and both output
 * streams into an Outcome for each case. A second test starts a real ServerProcess over plain HTTP
 * on loopback, fetches a published file, creates a vault through the API, stops the server with
 * SIGTERM and then reads its request log.
 */
#include "server_process.h"
#include "server_test_support.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <httplib.h>

namespace plivan::test {
namespace {

// Result of one finished run; the defaults (exit code -1, empty output) also stand for a run that
// had to be killed.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Starts the binary with exactly these arguments, without the serve command or the listen option
// that ServerProcess adds, and waits up to 15 s for it to end by itself.
Outcome runServer(const QStringList& arguments) {
  QProcess process;
  process.start(ServerProcess::binary(), arguments);
  // A run that outlives the limit is killed and returned as the default Outcome, so its exit code
  // of -1 fails the exit-2 check instead of hanging the test.
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

TEST(ServeCommandTest, RefusesWhatItCannotServeWithExit2AndATurkishMessage) {
  server::test::ScratchFolder scratch;
  const QString data = QString::fromStdString((scratch.path() / "veri").string());
  const QString missing = QString::fromStdString((scratch.path() / "yok.pem").string());
  // message is a fragment to look for in standard error; nullptr means only the exit code and the
  // empty standard output are checked.
  struct Case {
    const char* label;
    QStringList arguments;
    const char* message;
  };
  // The unreadable certificate case adds a loopback listen address on port 0, so the refusal can
  // only come from reading the certificate and key, not from the address rules. The PostgreSQL
  // case points at port 1 on loopback and checks only the exit code.
  const Case cases[] = {
      {"no command", {}, "Kullanım:"},
      {"unknown command", {QStringLiteral("sunucu")}, "Bilinmeyen komut: sunucu"},
      {"no data folder", {QStringLiteral("serve")}, "--data KLASÖR gerekli."},
      {"unknown option",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--port")},
       "Bilinmeyen seçenek: --port"},
      {"option twice",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--data"), data},
       "--data birden çok kez verildi."},
      {"option without value",
       {QStringLiteral("serve"), QStringLiteral("--data")},
       "--data bir değer bekliyor."},
      {"any address without TLS",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--listen"),
        QStringLiteral("0.0.0.0:8443")},
       "TLS olmadan yalnızca yerel adreste"},
      {"a LAN address without TLS",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--listen"),
        QStringLiteral("192.168.1.10:8443")},
       "TLS olmadan yalnızca yerel adreste"},
      {"a host name",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--listen"),
        QStringLiteral("localhost:8443")},
       "Geçersiz dinleme adresi"},
      {"port out of range",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--listen"),
        QStringLiteral("127.0.0.1:65536")},
       "Geçersiz dinleme adresi"},
      {"certificate without key",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--tls-cert"), missing},
       "--tls-cert ve --tls-key birlikte verilmeli."},
      {"unreadable certificate",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--tls-cert"), missing,
        QStringLiteral("--tls-key"), missing, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")},
       "TLS sertifikası ya da anahtarı okunamadı"},
      {"PostgreSQL",
       {QStringLiteral("serve"), QStringLiteral("--data"), data, QStringLiteral("--postgres"),
        QStringLiteral("postgresql://plivan@127.0.0.1:1/plivan")},
       nullptr},
  };
  // SCOPED_TRACE tags every failure with the case label, so one loop can report which command line
  // went wrong.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = runServer(c.arguments);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    if (c.message != nullptr) {
      EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
  }
  // help is the one command expected to succeed here: exit code 0, with its usage text on standard
  // output rather than standard error.
  const Outcome help = runServer({QStringLiteral("help")});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("plivan-server serve --data KLASÖR"), std::string::npos);
}

TEST(ServeCommandTest, ServesPlainHttpOnLoopbackAndStopsCleanlyOnSigterm) {
  server::test::ScratchFolder scratch;
  // ServerProcess adds the serve command and a loopback listen address on port 0, so without TLS
  // options the server must come up on plain http.
  ServerProcess server(
      {QStringLiteral("--data"), QString::fromStdString((scratch.path() / "veri").string())});
  ASSERT_TRUE(server.started()) << server.standardError().toStdString();
  EXPECT_EQ(server.address(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
  // The SQLite file in the data folder shows that the default store is used when no --postgres is
  // given.
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "veri" / "plivan-server.sqlite"));

  // The file is written after the server has started, so a file added while the server runs must
  // still be served.
  server::test::writeFile(scratch.path() / "veri" / "indir" / "surum.json", R"({"surum":"1.0.1"})");
  httplib::Client client("127.0.0.1", server.port());
  const auto manifest = client.Get("/indir/surum.json");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->status, 200);
  EXPECT_EQ(manifest->body, R"({"surum":"1.0.1"})");
  // The 64-character field is a marker: the log check below searches for it to show that request
  // bodies are not logged.
  const auto vault =
      client.Post("/v1/kasa", R"({"kasa_id":"kasa_1","belirtec_ozeti":")" + std::string(64, 'a') + "\"}",
                  "application/json");
  ASSERT_TRUE(vault);
  EXPECT_EQ(vault->status, 201);

  // terminate sends SIGTERM and returns the exit code; 0 means the server shut down by itself
  // within 15 s.
  EXPECT_EQ(server.terminate(), 0);
  // One log line per request, none with the body.
  const std::string log = server.standardError().toStdString();
  EXPECT_NE(log.find(R"("yontem":"POST","yol":"/v1/kasa","durum":201)"), std::string::npos) << log;
  EXPECT_EQ(log.find(std::string(64, 'a')), std::string::npos) << log;
}

}  // namespace
}  // namespace plivan::test
