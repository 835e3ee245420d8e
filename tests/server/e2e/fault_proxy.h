#pragma once

#include <QObject>
#include <QTcpServer>

#include <functional>

namespace plivan::test {

// A TCP relay on 127.0.0.1 between the devices and the server. It passes TLS through untouched,
// counting the bytes each way, so a test can break a connection at a chosen point of a transfer:
// the server is killed while a large upload (a push) is half-way, or an answer is cut off half-way.
class FaultProxy : public QObject {
 public:
  explicit FaultProxy(int serverPort);
  int port() const { return static_cast<int>(server_.serverPort()); }
  void setServerPort(int port) { serverPort_ = port; }

  // Once `bytes` more have gone towards the server, `action` runs (once) and the connection that
  // carried them is dropped.
  void onUploadOver(qint64 bytes, std::function<void()> action);
  // Every answer that grows past `bytes` is cut off there and its connection closed, until called
  // with -1. (Qt's HTTP client sends a request whose answer broke off early once more by itself.)
  void cutAnswersAfter(qint64 bytes);
  // Once `bytes` more have gone towards the server, the server's answer on that connection is
  // swallowed and the connection dropped: the server did the work, the device never hears of it.
  void swallowAnswerAfterUploadOver(qint64 bytes);
  bool faulted() const { return faulted_; }

 private:
  void onConnection();

  QTcpServer server_;
  int serverPort_;
  qint64 uploaded_ = 0;
  qint64 uploadLimit_ = -1;
  std::function<void()> uploadAction_;
  qint64 downloadLimit_ = -1;
  qint64 swallowAfter_ = -1;
  bool faulted_ = false;
};

}  // namespace plivan::test
