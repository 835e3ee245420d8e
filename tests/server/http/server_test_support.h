/*
 * Test helpers for the HTTP server: a temporary folder deleted with its object, whole-file binary
 * read and write, a certificate authority plus a server certificate produced by running openssl,
 * and a raw TCP exchange with a loopback port. TestCertificates::make writes into a folder such as
 * a ScratchFolder's path. rawExchange stands apart and blocks until the peer closes or ten seconds
 * pass with no byte.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace plivan::server::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    // The folder name carries a number from std::random_device so tests running at once pick
    // different folders; create_directories does not fail if the folder already exists.
    path_ = std::filesystem::temp_directory_path() / ("plivan-srv-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  // Deletes the folder and all it holds; copying is deleted so exactly one object removes it.
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary);
  out << content;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A test certificate authority and a server certificate it signed for 127.0.0.1 and localhost,
// made with the openssl command in `folder`: ca.pem, server.pem, server.key.
struct TestCertificates {
  std::filesystem::path ca;
  std::filesystem::path certificate;
  std::filesystem::path key;

  static TestCertificates make(const std::filesystem::path& folder) {
    const std::string dir = folder.string();
    // The third command reads this extension file through -extfile, so the signed certificate gets
    // its subjectAltName and server usage from here.
    writeFile(folder / "server.ext",
              "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "extendedKeyUsage=serverAuth\n");
    const std::string quiet = " >/dev/null 2>&1";
    // Order matters: the self-signed authority comes first, then the server key and request, then
    // the authority signs that request using files the earlier commands made.
    const std::string commands[] = {
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + dir +
            "/ca.key -out " + dir +
            "/ca.pem -days 2 -subj '/CN=Plivan Test CA' -addext "
            "basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign",
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + dir +
            "/server.key -out " + dir + "/server.csr -subj /CN=127.0.0.1",
        "openssl x509 -req -in " + dir + "/server.csr -CA " + dir + "/ca.pem -CAkey " + dir +
            "/ca.key -CAcreateserial -out " + dir + "/server.pem -days 2 -extfile " + dir + "/server.ext",
    };
    for (const std::string& command : commands) {
      // Output is discarded through the shell; any nonzero exit throws with the failing command.
      // This needs a shell and openssl on the PATH.
      if (std::system((command + quiet).c_str()) != 0) throw std::runtime_error("openssl failed: " + command);
    }
    return {folder / "ca.pem", folder / "server.pem", folder / "server.key"};
  }
};

// Sends raw bytes to 127.0.0.1:port and returns everything the server writes until it closes the
// connection (or 10 s pass without a byte).
// `closedByServer`, when given, tells whether the server closed the connection (rather than the
// 10 s passing).
inline std::string rawExchange(int port, const std::string& bytes, bool* closedByServer = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // When ten seconds pass with no byte, recv returns -1 and the read loop ends.
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("connect");
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE; a failed send stops
    // sending, but whatever the server answered is still read.
    const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[4096];
  for (;;) {
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      // A return of 0 is an orderly close and ECONNRESET counts as the server closing as well; a
      // timeout sets another errno, which gives false.
      if (closedByServer != nullptr) *closedByServer = n == 0 || errno == ECONNRESET;
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

}  // namespace plivan::server::test
