/*
 * Starts the server binary with serve, the caller's options and a loopback listen address on port
 * 0, then reads standard output until the printed address shows the port the system chose. A port_
 * of zero marks a failed start, and error_ collects standard error for test messages. killHard and
 * terminate end the process, and the destructor kills one that is still running.
 */
#include "server_process.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace plivan::test {

QString ServerProcess::binary() {
  return QStringLiteral(PLIVAN_SERVER_BINARY);
}

ServerProcess::ServerProcess(const QStringList& serveOptions) {
  process_.start(binary(), QStringList{QStringLiteral("serve")} + serveOptions +
                               QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
  if (!process_.waitForStarted(10000)) return;
  // Group 1 captures the whole URL and group 2 the port digits; the optional s accepts both http
  // and https.
  static const QRegularExpression listening(QStringLiteral("dinliyor: (https?://127\\.0\\.0\\.1:(\\d+))"));
  QElapsedTimer waited;
  waited.start();
  QString out;
  while (waited.elapsed() < 20000 && process_.state() == QProcess::Running) {
    process_.waitForReadyRead(200);
    out += QString::fromUtf8(process_.readAllStandardOutput());
    const auto match = listening.match(out);
    if (match.hasMatch()) {
      address_ = match.captured(1);
      port_ = match.captured(2).toInt();
      return;
    }
  }
  error_ = QString::fromUtf8(process_.readAllStandardError());
}

ServerProcess::~ServerProcess() {
  if (process_.state() != QProcess::NotRunning) killHard();
}

void ServerProcess::killHard() {
  process_.kill();
  process_.waitForFinished(10000);
}

int ServerProcess::terminate() {
  process_.terminate();
  if (!process_.waitForFinished(15000)) {
    killHard();
    return -1;
  }
  error_ += QString::fromUtf8(process_.readAllStandardError());
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

}  // namespace plivan::test
