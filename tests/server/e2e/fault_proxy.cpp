#include "fault_proxy.h"

#include <QTcpSocket>

#include <memory>

namespace plivan::test {

FaultProxy::FaultProxy(int serverPort) : serverPort_(serverPort) {
  connect(&server_, &QTcpServer::newConnection, this, &FaultProxy::onConnection);
  server_.listen(QHostAddress::LocalHost, 0);
}

void FaultProxy::onUploadOver(qint64 bytes, std::function<void()> action) {
  uploaded_ = 0;
  uploadLimit_ = bytes;
  uploadAction_ = std::move(action);
}

void FaultProxy::swallowAnswerAfterUploadOver(qint64 bytes) {
  uploaded_ = 0;
  swallowAfter_ = bytes;
}

void FaultProxy::cutAnswersAfter(qint64 bytes) {
  downloadLimit_ = bytes;
}

void FaultProxy::onConnection() {
  while (QTcpSocket* device = server_.nextPendingConnection()) {
    auto* upstream = new QTcpSocket(device);
    struct Counts {
      QByteArray pending;  // device bytes before the server side is connected
      qint64 answer = 0;   // bytes towards the device since the device last sent something
    };
    auto counts = std::make_shared<Counts>();
    const auto drop = [device, upstream] {
      upstream->abort();
      device->abort();
      device->deleteLater();
    };
    connect(device, &QTcpSocket::disconnected, device, [device, upstream] {
      upstream->disconnectFromHost();
      device->deleteLater();
    });
    connect(upstream, &QTcpSocket::disconnected, device, [device] { device->disconnectFromHost(); });
    // The server is gone (killed, not yet restarted): the device's connection goes too.
    connect(upstream, &QTcpSocket::errorOccurred, device, [device, upstream] {
      if (upstream->state() != QAbstractSocket::ConnectedState) device->abort();
    });
    connect(upstream, &QTcpSocket::connected, device, [upstream, counts] {
      upstream->write(counts->pending);
      counts->pending.clear();
    });
    connect(device, &QTcpSocket::readyRead, device, [this, device, upstream, counts, drop] {
      const QByteArray bytes = device->readAll();
      uploaded_ += bytes.size();
      counts->answer = 0;  // a new request: its answer starts
      if (!faulted_ && uploadLimit_ >= 0 && uploaded_ > uploadLimit_) {
        faulted_ = true;
        // Half of the upload reached the server; it dies before the rest arrives.
        upstream->write(bytes.left(bytes.size() / 2));
        upstream->flush();
        if (uploadAction_) uploadAction_();
        drop();
        return;
      }
      if (upstream->state() == QAbstractSocket::ConnectedState) {
        upstream->write(bytes);
      } else {
        counts->pending += bytes;
      }
    });
    connect(upstream, &QTcpSocket::readyRead, device, [this, device, upstream, counts, drop] {
      QByteArray bytes = upstream->readAll();
      if (!faulted_ && swallowAfter_ >= 0 && uploaded_ > swallowAfter_) {
        faulted_ = true;
        drop();
        return;
      }
      if (downloadLimit_ >= 0 && counts->answer + bytes.size() > downloadLimit_) {
        faulted_ = true;
        // The answer's head and part of its body go out, then the connection closes in an orderly
        // way in the middle of the body.
        upstream->abort();
        device->write(bytes.left(downloadLimit_ - counts->answer));
        device->disconnectFromHost();
        return;
      }
      counts->answer += bytes.size();
      device->write(bytes);
    });
    upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort_));
  }
}

}  // namespace plivan::test
