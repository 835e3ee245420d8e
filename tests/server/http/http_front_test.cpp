/*
 * Runs a real HttpFront on a free loopback port in a background thread and talks to it with an
 * HTTP client or with raw socket exchanges. ProbeRoutes echoes back what the front handed it,
 * throws a store error or a plain exception on demand, and gives one path its own body cap.
 * RunningFront binds before starting its thread so the port is known, and on destruction it stops
 * the front and joins the thread. The tests cover routing and JSON errors, body caps, the request
 * log, the download folder, TLS, the read time limit and a stop that arrives before or during
 * start.
 */
#include "server/http/http_front.h"

#include "server/storage/sql_value.h"
#include "server_test_support.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <sstream>
#include <thread>

namespace plivan::server {
namespace {

using nlohmann::json;

// Routes that show the front what it was given, fail on demand and take large bodies on one path.
class ProbeRoutes final : public ApiRoutes {
 public:
  // Both echo paths report the method, decoded path, query map, headers, body size and peer
  // address as JSON, so a test can see exactly what the front parsed.
  std::optional<ApiResponse> handle(const ApiRequest& request) override {
    if (request.path == "/yankı" || request.path == "/buyuk") {
      json headers = json::object();
      for (const auto& [name, value] : request.headers) headers[name] = value;
      ApiResponse answer = ApiResponse::json(200, json{{"yontem", request.method},
                                                       {"yol", request.path},
                                                       {"sorgu", request.query},
                                                       {"basliklar", headers},
                                                       {"govde_boyu", request.body.size()},
                                                       {"adres", request.remoteAddress}});
      answer.headers.emplace_back("X-Deneme", "1");
      return answer;
    }
    // The message carries a file path and disk detail that must never reach the client, though the
    // log line for the operator is expected to keep it.
    if (request.path == "/depo-hatasi") throw SqlError("disk I/O error at /srv/plivan/server.sqlite");
    if (request.path == "/hata") throw std::runtime_error("internal detail");
    // nullopt tells the front that no route claimed the path, which the tests see as a 404 with
    // the code bulunamadi.
    return std::nullopt;
  }
  // Only /buyuk gets its own cap, larger than the general cap of 1000 from smallOptions; nullopt
  // leaves the front's cap in force.
  std::optional<std::size_t> bodyLimit(const std::string&, const std::string& path) const override {
    if (path == "/buyuk") return 3000;
    return std::nullopt;
  }
};

// A front on a free loopback port, served by a thread for the test's length.
class RunningFront {
 public:
  // Port 0 lets the system pick a port; bind returns it before run blocks the thread, so a client
  // can connect as soon as construction ends.
  RunningFront(std::vector<ApiRoutes*> routes, HttpFrontOptions options) {
    options.host = "127.0.0.1";
    options.port = 0;
    front_ = std::make_unique<HttpFront>(std::move(routes), std::move(options));
    port_ = front_->bind();
    thread_ = std::thread([this] { front_->run(); });
  }
  // stop must make run return, or join would block forever; front_ is destroyed only after the
  // thread has ended.
  ~RunningFront() {
    front_->stop();
    thread_.join();
  }
  int port() const { return port_; }
  HttpFront& front() { return *front_; }

 private:
  std::unique_ptr<HttpFront> front_;
  int port_ = 0;
  std::thread thread_;
};

// The limits are kept small so tests reach them cheaply: a general body cap of 1000, a largest cap
// of 5000 that any route may raise its cap to, and one second for reads and keep-alive.
HttpFrontOptions smallOptions(std::ostream* log = nullptr) {
  HttpFrontOptions options;
  options.bodyCap = 1000;
  options.largestBodyCap = 5000;
  options.readTimeout = std::chrono::seconds(1);
  options.keepAlive = std::chrono::seconds(1);
  options.threads = 8;
  options.log = log;
  return options;
}

// Parses without throwing; a body that is not JSON becomes a discarded value, so the field checks
// fail instead of aborting the test.
json bodyOf(const httplib::Result& result) {
  return json::parse(result->body, nullptr, false);
}

TEST(HttpFrontTest, HandsRequestsToTheRoutesAndAnswersUnknownPathsWithJson) {
  ProbeRoutes probe;
  RunningFront server({&probe}, smallOptions());
  httplib::Client client("127.0.0.1", server.port());
  // The path and query are percent-encoded UTF-8, and the route must see them decoded, with the
  // query as a name-to-value map and header names in lower case.
  const auto echo = client.Put("/yank%C4%B1?sonra=5&limit=100&ad=%C3%BC", {{"X-Kasa-Id", "kasa_1"}}, "abc",
                               "application/json");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->status, 200);
  EXPECT_EQ(echo->get_header_value("X-Deneme"), "1");
  EXPECT_EQ(echo->get_header_value("Content-Type"), "application/json; charset=utf-8");
  const json seen = bodyOf(echo);
  EXPECT_EQ(seen["yontem"], "PUT");
  EXPECT_EQ(seen["yol"], "/yankı");
  EXPECT_EQ(seen["sorgu"], (json{{"ad", "ü"}, {"limit", "100"}, {"sonra", "5"}}));
  EXPECT_EQ(seen["basliklar"]["x-kasa-id"], "kasa_1");
  EXPECT_EQ(seen["govde_boyu"], 3);
  EXPECT_EQ(seen["adres"], "127.0.0.1");

  struct Case {
    const char* label;
    std::function<httplib::Result()> call;
    int status;
    const char* code;
  };
  // A store failure maps to 503 and any other exception to 500, both with the same error code and
  // a generic message.
  const Case cases[] = {
      {"unknown path", [&] { return client.Get("/v1/yok"); }, 404, "bulunamadi"},
      {"unknown path, DELETE", [&] { return client.Delete("/v1/yok"); }, 404, "bulunamadi"},
      {"store failure", [&] { return client.Get("/depo-hatasi"); }, 503, "sunucu_hatasi"},
      {"other failure", [&] { return client.Get("/hata"); }, 500, "sunucu_hatasi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto answer = c.call();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(bodyOf(answer)["hata"], c.code);
    EXPECT_TRUE(bodyOf(answer)["mesaj"].is_string());
    // No detail of the failure leaves the server.
    EXPECT_EQ(answer->body.find("disk"), std::string::npos);
    EXPECT_EQ(answer->body.find("internal"), std::string::npos);
  }
}

TEST(HttpFrontTest, RefusesBodiesOverTheirCapWith413) {
  ProbeRoutes probe;
  RunningFront server({&probe}, smallOptions());
  struct Case {
    const char* path;
    std::size_t size;
    int status;
  };
  // Sizes sit on either side of each cap: 1000 and 1001 for the general cap, 3000 and 3001 for the
  // route's own cap.
  const Case cases[] = {
      {"/yankı", 1000, 200},
      {"/yankı", 1001, 413},  // the front's general cap
      {"/buyuk", 3000, 200},
      {"/buyuk", 3001, 413},  // the route's own cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.size));
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Post(c.path, std::string(c.size, 'x'), "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    if (c.status == 413) {
      EXPECT_EQ(bodyOf(answer)["hata"], "istek_cok_buyuk");
    }
  }
  // A declared length over the largest cap is refused before a byte of the body is read; a chunked
  // body over the route's cap is read up to the largest cap and refused then.
  const std::string declared = test::rawExchange(server.port(),
                                                 "POST /buyuk HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                                 "Content-Length: 100000000\r\n\r\n");
  // rfind from position 0 checks that the answer starts with the 413 status line.
  EXPECT_EQ(declared.rfind("HTTP/1.1 413", 0), 0u) << declared;
  EXPECT_NE(declared.find("istek_cok_buyuk"), std::string::npos);
  // The chunk size dac in hex is 3500: over the route's cap of 3000 but under the largest cap of
  // 5000, so the refusal can only come after the body is read.
  std::string chunk(3500, 'y');
  const std::string chunked = test::rawExchange(
      server.port(),
      "POST /buyuk HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n" +
          std::string("dac\r\n") + chunk + "\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.rfind("HTTP/1.1 413", 0), 0u) << chunked;
}

TEST(HttpFrontTest, LogsOneLinePerRequestWithoutTokensQueriesOrBodies) {
  ProbeRoutes probe;
  std::ostringstream log;
  {
    RunningFront server({&probe}, smallOptions(&log));
    httplib::Client client("127.0.0.1", server.port());
    // Secrets go in the query, the Authorization header and the body, each marked GIZLI, so one
    // search at the end shows that none of them was logged.
    ASSERT_TRUE(client.Put("/yankı?belirtec=GIZLI-SORGU", {{"Authorization", "Bearer GIZLI-BELIRTEC"}},
                           R"({"parola":"GIZLI-GOVDE"})", "application/json"));
    ASSERT_TRUE(client.Get("/v1/yok"));
    ASSERT_TRUE(client.Post("/yankı", std::string(1001, 'x'), "application/json"));
    ASSERT_TRUE(client.Get("/depo-hatasi?belirtec=GIZLI-SORGU"));
  }
  std::istringstream lines(log.str());
  std::vector<json> entries;
  // Each line must be a JSON object on its own, because parse throws on anything else and fails
  // the test.
  for (std::string line; std::getline(lines, line);) entries.push_back(json::parse(line));
  // The store failure: its own line with the store's reason (for the operator), then its request line.
  ASSERT_EQ(entries.size(), 5u) << log.str();
  const auto failure =
      std::find_if(entries.begin(), entries.end(), [](const json& e) { return e.contains("ariza"); });
  ASSERT_NE(failure, entries.end());
  EXPECT_EQ((*failure)["yol"], "/depo-hatasi");
  EXPECT_NE((*failure)["ariza"].get<std::string>().find("disk I/O error"), std::string::npos);
  // With the failure line removed, exactly one line per request remains.
  entries.erase(failure);
  // A line is written after its answer went out, so lines of quick requests may swap places.
  std::multiset<std::pair<std::string, int>> seen;
  for (const json& entry : entries) {
    seen.emplace(entry["yontem"].get<std::string>(), entry["durum"].get<int>());
    EXPECT_TRUE(entry["ms"].is_number_integer());
    EXPECT_GE(entry["ms"].get<int>(), 0);
    if (entry["yontem"] == "PUT") {
      EXPECT_EQ(entry["yol"], "/yankı");
    }
  }
  EXPECT_EQ(seen, (std::multiset<std::pair<std::string, int>>{
                      {"PUT", 200}, {"GET", 404}, {"POST", 413}, {"GET", 503}}));
  EXPECT_EQ(log.str().find("GIZLI"), std::string::npos) << log.str();
}

TEST(HttpFrontTest, ServesPublishedFilesAndNothingOutsideTheirFolder) {
  test::ScratchFolder scratch;
  const auto folder = scratch.path() / "indir";
  std::filesystem::create_directories(folder);
  std::string package(300 * 1024 + 17, '\0');
  // The bytes cycle through the values 0 to 250, zeros included, and the size is not a round
  // number, so a truncated or text-mangled download would not compare equal.
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>(i * 31 % 251);
  test::writeFile(folder / "surum.json", R"({"surum":"1.2.0"})");
  test::writeFile(folder / "Plivan-1.2.0-setup.exe", package);
  test::writeFile(scratch.path() / "gizli.txt", "GIZLI");

  ProbeRoutes probe;
  HttpFrontOptions options = smallOptions();
  options.downloadFolder = folder;
  RunningFront server({&probe}, options);
  httplib::Client client("127.0.0.1", server.port());
  const auto manifest = client.Get("/indir/surum.json");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->status, 200);
  EXPECT_EQ(manifest->body, R"({"surum":"1.2.0"})");
  EXPECT_EQ(manifest->get_header_value("Content-Type"), "application/json; charset=utf-8");
  const auto download = client.Get("/indir/Plivan-1.2.0-setup.exe");
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->body, package);
  EXPECT_EQ(client.Get("/indir/yok.json")->status, 404);

  // Sent byte for byte: no client tidies these paths up first.
  for (const char* target : {"/indir/../gizli.txt", "/indir/..%2Fgizli.txt", "/indir/%2e%2e/gizli.txt",
                             "/indir/%2E%2E%2Fgizli.txt", "/indir//gizli.txt", "/indir/..\\gizli.txt"}) {
    SCOPED_TRACE(target);
    // Either 404 or 400 is accepted; what the test needs is that the outside file's content never
    // appears.
    const std::string answer = test::rawExchange(
        server.port(), std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer.find("GIZLI"), std::string::npos) << answer;
    EXPECT_TRUE(answer.rfind("HTTP/1.1 404", 0) == 0 || answer.rfind("HTTP/1.1 400", 0) == 0) << answer;
  }
}

TEST(HttpFrontTest, ServesHttpsWithTheGivenCertificateAndRefusesUnusableFiles) {
  test::ScratchFolder scratch;
  const auto tls = test::TestCertificates::make(scratch.path());
  ProbeRoutes probe;
  HttpFrontOptions options = smallOptions();
  options.tlsCertificate = tls.certificate;
  options.tlsKey = tls.key;
  RunningFront server({&probe}, options);
  // With a certificate and key, the front's address uses https.
  EXPECT_EQ(server.front().address(), "https://127.0.0.1:" + std::to_string(server.port()));

  httplib::SSLClient client("127.0.0.1", server.port());
  client.set_ca_cert_path(tls.ca.c_str());
  client.enable_server_certificate_verification(true);
  const auto answer = client.Get("/yankı");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);

  // A client that does not trust the test CA does not get through.
  httplib::SSLClient stranger("127.0.0.1", server.port());
  stranger.enable_server_certificate_verification(true);
  // The stranger trusts server.pem instead of the test CA, so certificate verification fails and
  // no answer comes back.
  stranger.set_ca_cert_path((scratch.path() / "server.pem").c_str());
  EXPECT_FALSE(stranger.Get("/yankı"));

  HttpFrontOptions broken = smallOptions();
  broken.tlsCertificate = tls.certificate;
  broken.tlsKey = scratch.path() / "yok.key";
  // A key file that does not exist, or a certificate without a key, makes the constructor itself
  // throw, before any bind.
  EXPECT_THROW(HttpFront({&probe}, broken), std::runtime_error);
  HttpFrontOptions half = smallOptions();
  half.tlsCertificate = tls.certificate;
  EXPECT_THROW(HttpFront({&probe}, half), std::runtime_error);
}

TEST(HttpFrontTest, ClosesAConnectionThatStopsSendingItsRequest) {
  ProbeRoutes probe;
  RunningFront server({&probe}, smallOptions());
  // Half a request, then silence: the read time limit (1 s here) ends the connection before the
  // test's own 10 s receive limit would.
  bool closedByServer = false;
  // rawExchange sets closedByServer when the peer closes the connection; only 3 of the 10 declared
  // body bytes are ever sent.
  const std::string answer = test::rawExchange(
      server.port(), "PUT /yankı HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc", &closedByServer);
  EXPECT_TRUE(closedByServer);
  EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos);
}

}  // namespace
}  // namespace plivan::server

namespace plivan::server {
namespace {

// A stop (SIGTERM) that arrives while the server is still starting must end it, not be lost.
TEST(HttpFrontTest, AStopBeforeOrWhileStartingEndsTheServer) {
  ProbeRoutes probe;
  // Attempt 0 stops before run is ever called; the later attempts race stop against run starting
  // in another thread, repeated so that different points of the start are hit.
  for (int attempt = 0; attempt < 20; ++attempt) {
    HttpFrontOptions options = smallOptions();
    options.port = 0;
    HttpFront front({&probe}, options);
    front.bind();
    if (attempt == 0) {
      front.stop();
      front.run();  // returns at once
      continue;
    }
    std::thread serving([&] { front.run(); });
    front.stop();
    // join returns only if the stop was not lost, whichever of the two threads got there first.
    serving.join();
  }
}

}  // namespace
}  // namespace plivan::server
