#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace plivan::test {

// The real plivan-server binary, started with `serve` and the given options on a free loopback
// port. The constructor returns once the server printed its address.
class ServerProcess {
 public:
  explicit ServerProcess(const QStringList& serveOptions);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  static QString binary();
  bool started() const { return port_ != 0; }
  int port() const { return port_; }
  const QString& address() const { return address_; }
  QString standardError() const { return error_; }

  void killHard();  // SIGKILL, as a crash or a power cut would end it
  // SIGTERM; the exit code, -1 when it did not exit by itself.
  int terminate();

 private:
  QProcess process_;
  QString address_;
  QString error_;
  int port_ = 0;
};

}  // namespace plivan::test
