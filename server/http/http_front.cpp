/*
 * Wraps the cpp-httplib server. The constructor wires the handlers so each request first passes a
 * Content-Length check. It then either streams a download file or is copied into an ApiRequest and
 * answered by the route groups in order. Library refusals and escaped exceptions are rewritten
 * into the services' error form. bind() must come before run(); stop() may come from another
 * thread at any time, and three atomic flags keep a stop that races run() from being lost. A
 * thread-local start time links the pre-routing hook with the logger on the same worker thread.
 */
#include "server/http/http_front.h"

#include "server/storage/sql_value.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace plivan::server {

namespace {

using Clock = std::chrono::steady_clock;

// The backlog passed to listen() a second time, after the library has bound the socket.
constexpr int kListenQueue = 1024;

// When the request on this worker thread was routed; the logger reads it after the answer went
// out. Unset for requests the HTTP library refused before routing (a malformed request line).
thread_local std::optional<Clock::time_point> requestStarted;

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

ApiRequest apiRequestOf(const httplib::Request& in) {
  ApiRequest request;
  request.method = in.method;
  request.path = in.path;
  for (const auto& [name, value] : in.params) request.query.emplace(name, value);
  // Names are lowered so header() finds them by lower-case name. When a name repeats, emplace
  // keeps the first value.
  for (const auto& [name, value] : in.headers) request.headers.emplace(lowerCase(name), value);
  request.body = in.body;
  request.remoteAddress = in.remote_addr;
  return request;
}

void write(const ApiResponse& answer, httplib::Response& out) {
  out.status = answer.status;
  // The route's own headers are set first; set_content then supplies the body and its content
  // type.
  for (const auto& [name, value] : answer.headers) out.set_header(name, value);
  out.set_content(answer.body, answer.contentType);
}

ApiResponse tooLarge() {
  return ApiResponse::error(413, "istek_cok_buyuk", "İstek gövdesi izin verilen boyutu aşıyor.");
}

// The library's own refusals (a malformed request, a body over the cap) in the services' form.
ApiResponse libraryError(int status) {
  // Only 413, 404 and 414 get their own codes. Any other status of 500 or more reads as a server
  // error, and anything below it as an unreadable request; for example, 400 becomes
  // gecersiz_istek.
  switch (status) {
    case 413:
      return tooLarge();
    case 404:
      return ApiResponse::error(404, "bulunamadi", "İstenen adres bulunamadı.");
    case 414:
      return ApiResponse::error(414, "adres_cok_uzun", "İstenen adres çok uzun.");
    default:
      if (status >= 500) return ApiResponse::error(status, "sunucu_hatasi", "Sunucu isteği işleyemedi.");
      return ApiResponse::error(status, "gecersiz_istek", "İstek okunamadı.");
  }
}

}  // namespace

HttpFront::HttpFront(std::vector<ApiRoutes*> routes, HttpFrontOptions options)
    : routes_(std::move(routes)), options_(std::move(options)) {
  // The folder is not checked here; if it is missing, every file lookup simply fails.
  if (options_.downloadFolder) downloads_.emplace(*options_.downloadFolder);
  // Giving only one of the two TLS files is refused before any server is built.
  if (options_.tlsCertificate.has_value() != options_.tlsKey.has_value())
    throw std::runtime_error("TLS için hem sertifika hem anahtar dosyası verilmeli.");
  if (options_.tlsCertificate) {
    auto tls =
        std::make_unique<httplib::SSLServer>(options_.tlsCertificate->c_str(), options_.tlsKey->c_str());
    if (!tls->is_valid())
      throw std::runtime_error("TLS sertifikası ya da anahtarı okunamadı: " +
                               options_.tlsCertificate->string() + ", " + options_.tlsKey->string());
    // TLS 1.0 and 1.1 handshakes are refused on this context.
    SSL_CTX_set_min_proto_version(tls->ssl_context(), TLS1_2_VERSION);
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }

  const std::size_t threads = options_.threads;
  // The library calls this to make its worker pool. Each kept-alive connection occupies one of
  // these threads.
  server_->new_task_queue = [threads] {
    return new httplib::ThreadPool(threads);
  };
  // The library's own cap is the largest any route may use. Smaller per-route caps are enforced in
  // the pre-routing hook and again in dispatch().
  server_->set_payload_max_length(options_.largestBodyCap);
  server_->set_read_timeout(options_.readTimeout);
  server_->set_write_timeout(options_.writeTimeout);
  server_->set_keep_alive_timeout(options_.keepAlive.count());
  server_->set_keep_alive_max_count(options_.keepAliveMaxRequests);
  server_->set_tcp_nodelay(true);
  // Records the socket the library opens for listening, so that bind() can call listen() on it
  // again.
  server_->set_socket_options([this](socket_t socket) {
    httplib::default_socket_options(socket);
    listenSocket_ = socket;
  });

  // Before the body is read: a declared body over the route's cap is refused without reading it.
  server_->set_pre_routing_handler([this](const httplib::Request& in, httplib::Response& out) {
    // Stamped before the body is read, so the logged time includes reading the body.
    requestStarted = Clock::now();
    if (in.has_header("Content-Length")) {
      const std::string declared = in.get_header_value("Content-Length");
      std::size_t length = 0;
      try {
        // A value stoull cannot parse, such as "abc" or one beyond the range of unsigned long
        // long, is answered 400 at once.
        length = static_cast<std::size_t>(std::stoull(declared));
      } catch (const std::exception&) {
        write(ApiResponse::error(400, "gecersiz_istek", "İstek okunamadı."), out);
        return httplib::Server::HandlerResponse::Handled;
      }
      // For example, a declared 2 MiB body on a route without its own cap exceeds the default 1
      // MiB and is refused. The connection is closed because the unread body would otherwise be
      // taken as the next request.
      if (length > bodyCapFor(in.method, in.path)) {
        write(tooLarge(), out);
        out.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  const auto handler = [this](const httplib::Request& in, httplib::Response& out) {
    handle(in, out);
  };
  // Every path for these methods goes to the one handler. Routing is done by the route groups, not
  // by the library.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  server_->Options(".*", handler);
  server_->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& out) {
        // A response that already carries a body is left untouched. Only the library's bare status
        // codes are rewritten.
        if (!out.body.empty() || out.content_length_ > 0) return httplib::Server::HandlerResponse::Unhandled;
        write(libraryError(out.status), out);
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Anything thrown outside dispatch's own catch, for example while serving a file, becomes a
  // generic 500.
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& out, std::exception_ptr) {
    write(ApiResponse::error(500, "sunucu_hatasi", "Sunucu isteği işleyemedi."), out);
  });
  server_->set_logger([this](const httplib::Request& in, const httplib::Response& out) { logLine(in, out); });
}

HttpFront::~HttpFront() = default;

int HttpFront::bind() {
  // Port 0 lets the system choose. A negative result from the library leaves port_ at 0, which the
  // check below treats as failure.
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.host);
    if (port_ < 0) port_ = 0;
  } else if (server_->bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  }
  if (port_ == 0)
    throw std::runtime_error("Adres dinlenemiyor: " + options_.host + ":" + std::to_string(options_.port));
  // The library listens with a queue of 5 connections: many devices connecting at once would wait
  // for their connection attempts to be repeated. Listening again on the bound socket widens it.
  if (listenSocket_ >= 0) ::listen(listenSocket_, kListenQueue);
  return port_;
}

void HttpFront::run() {
  running_ = true;
  // If stop() set the flag before this point, listening never starts and run() returns at once.
  if (!stopRequested_) server_->listen_after_bind();
  finished_ = true;
}

void HttpFront::stop() {
  // A stop that comes while run() is starting must not be lost: the library ignores a stop before
  // it listens, so wait until it does (or run() is over) and stop it then.
  stopRequested_ = true;
  // Waits only while run() has begun but the library is not yet listening. If run() never started
  // or has already finished, it goes straight on.
  while (running_ && !finished_ && !server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server_->stop();
}

bool HttpFront::isTls() const {
  return options_.tlsCertificate.has_value();
}

std::string HttpFront::address() const {
  const bool v6 = options_.host.find(':') != std::string::npos;
  return std::string(isTls() ? "https://" : "http://") + (v6 ? "[" + options_.host + "]" : options_.host) +
         ":" + std::to_string(port_);
}

std::size_t HttpFront::bodyCapFor(const std::string& method, const std::string& path) const {
  for (const ApiRoutes* routes : routes_) {
    // The first group that names a cap decides, and no cap ever exceeds largestBodyCap. For
    // example, a group asking for 100 MiB under a 64 MiB largest cap gets 64 MiB.
    if (const auto cap = routes->bodyLimit(method, path)) return std::min(*cap, options_.largestBodyCap);
  }
  return std::min(options_.bodyCap, options_.largestBodyCap);
}

ApiResponse HttpFront::dispatch(const ApiRequest& request) {
  // Checked again here because a body sent without Content-Length passes the pre-routing check,
  // and because dispatch() can also be called without a socket.
  if (request.body.size() > bodyCapFor(request.method, request.path)) return tooLarge();
  try {
    for (ApiRoutes* routes : routes_) {
      // The first group that answers wins; later groups are not asked.
      if (auto answer = routes->handle(request)) return std::move(*answer);
    }
  } catch (const SqlError& e) {
    // The store is down or full: the client tries again later. What failed goes to the operator's
    // log (the store's reason names no parameter values), never into the answer.
    logFailure(request, e.what());
    return ApiResponse::error(503, "sunucu_hatasi",
                              "Sunucu şu anda isteği işleyemiyor; daha sonra tekrar deneyin.");
  } catch (const std::exception& e) {
    // Any other failure is logged with only the method and path, and answered with a generic 500.
    logFailure(request, e.what());
    return ApiResponse::error(500, "sunucu_hatasi", "Sunucu isteği işleyemedi.");
  }
  // No group claimed this method and path.
  return ApiResponse::error(404, "bulunamadi", "İstenen adres bulunamadı.");
}

void HttpFront::handle(const httplib::Request& in, httplib::Response& out) {
  // Only GET and HEAD under /indir/ go to files, and only when a folder was configured. Other
  // methods on such a path go to the route groups.
  if (downloads_ && (in.method == "GET" || in.method == "HEAD") &&
      in.path.compare(0, std::char_traits<char>::length(DownloadFolder::kPathPrefix),
                      DownloadFolder::kPathPrefix) == 0) {
    serveFile(in, out);
    return;
  }
  write(dispatch(apiRequestOf(in)), out);
}

void HttpFront::serveFile(const httplib::Request& in, httplib::Response& out) {
  const auto file = downloads_->fileFor(in.path);
  // The stream is shared so that the content provider, which runs after this method returns, keeps
  // it open.
  auto stream = file ? std::make_shared<std::ifstream>(*file, std::ios::binary) : nullptr;
  if (!stream || !*stream) {
    write(ApiResponse::error(404, "bulunamadi", "İstenen dosya bulunamadı."), out);
    return;
  }
  std::error_code error;
  // The size is fixed here and given to the library up front as the response length.
  const auto size = std::filesystem::file_size(*file, error);
  if (error) {
    write(ApiResponse::error(404, "bulunamadi", "İstenen dosya bulunamadı."), out);
    return;
  }
  // Packages are large: they go out in pieces straight from the file.
  out.set_content_provider(static_cast<std::size_t>(size),
                           DownloadFolder::contentType(file->filename().string()),
                           [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buffer[64 * 1024];
                             // Seeks to the offset the library asks for, so each call stands on
                             // its own. Each call sends at most 64 KiB.
                             stream->seekg(static_cast<std::streamoff>(offset));
                             const std::size_t wanted = std::min(length, sizeof buffer);
                             stream->read(buffer, static_cast<std::streamsize>(wanted));
                             const auto got = static_cast<std::size_t>(stream->gcount());
                             // Reading zero bytes, for example when the file shrank, ends the
                             // transfer by returning false.
                             if (got == 0) return false;
                             return sink.write(buffer, got);
                           });
}

void HttpFront::logFailure(const ApiRequest& request, const std::string& reason) {
  if (options_.log == nullptr) return;
  nlohmann::ordered_json line{{"yontem", request.method}, {"yol", request.path}, {"ariza", reason}};
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The mutex keeps lines from different worker threads from interleaving on the shared stream.
  std::lock_guard lock(logMutex_);
  *options_.log << text << '\n' << std::flush;
}

void HttpFront::logLine(const httplib::Request& in, const httplib::Response& out) {
  std::int64_t ms = -1;
  // The time is read and cleared before the null-log check. A later refusal on this thread that
  // skips pre-routing then logs -1 instead of a stale time.
  if (requestStarted) {
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *requestStarted).count();
    requestStarted.reset();
  }
  if (options_.log == nullptr) return;
  // Method, path (never the query), status and time: tokens travel in headers and bodies, which
  // are never written.
  nlohmann::ordered_json line{{"yontem", in.method},
                              {"yol", in.path},
                              {"durum", out.status},
                              {"ms", ms},
                              {"istemci", in.remote_addr}};
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::lock_guard lock(logMutex_);
  *options_.log << text << '\n' << std::flush;
}

}  // namespace plivan::server
