#pragma once

#include "server/http/api_routes.h"
#include "server/http/download_folder.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace plivan::server {

struct HttpFrontOptions {
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port (bind() tells which)
  // Both or neither: HTTPS with this certificate chain and key (PEM files), plain HTTP without.
  std::optional<std::filesystem::path> tlsCertificate;
  std::optional<std::filesystem::path> tlsKey;
  // Served as /indir/<name> when set.
  std::optional<std::filesystem::path> downloadFolder;
  // The cap of a request body unless a route group names its own; and the cap of any body at all.
  std::size_t bodyCap = std::size_t{1} << 20;
  std::size_t largestBodyCap = std::size_t{64} << 20;
  // Each read or write on a connection must make progress within these; an idle kept-alive
  // connection is closed after keepAlive.
  std::chrono::seconds readTimeout{15};
  std::chrono::seconds writeTimeout{30};
  std::chrono::seconds keepAlive{5};
  std::size_t keepAliveMaxRequests = 1000;
  // A connection holds a worker while it is kept alive, so there are enough for many devices.
  std::size_t threads = 256;
  std::ostream* log = nullptr;  // one line per request; nothing when null
};

// The HTTP(S) server in front of the services: turns each request into an ApiRequest, asks the
// route groups in order and writes the first answer. Unknown paths get 404, bodies over their cap
// 413, store failures 503, all as {"hata": ..., "mesaj": ...}.
class HttpFront {
 public:
  // Throws std::runtime_error (Turkish message) when the TLS files cannot be used.
  HttpFront(std::vector<ApiRoutes*> routes, HttpFrontOptions options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds the listening socket and returns its port; throws std::runtime_error when it cannot.
  int bind();
  // Serves until stop() is called (from any thread or a signal watcher).
  void run();
  void stop();
  bool isTls() const;
  // "https://127.0.0.1:8443" once bound.
  std::string address() const;

  // The answer of the route groups to one request, as the socket side writes it.
  ApiResponse dispatch(const ApiRequest& request);
  std::size_t bodyCapFor(const std::string& method, const std::string& path) const;

 private:
  void handle(const httplib::Request& in, httplib::Response& out);
  void serveFile(const httplib::Request& in, httplib::Response& out);
  void logLine(const httplib::Request& in, const httplib::Response& out);
  void logFailure(const ApiRequest& request, const std::string& reason);

  std::vector<ApiRoutes*> routes_;
  HttpFrontOptions options_;
  std::optional<DownloadFolder> downloads_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  int listenSocket_ = -1;
  std::atomic<bool> running_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex logMutex_;
};

}  // namespace plivan::server
