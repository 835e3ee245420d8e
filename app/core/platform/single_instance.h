#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace plivan {

// One running program per user: a second start hands its file (or just "come to the front") to the
// running one over a local socket and exits. The socket lives in the user's private runtime folder
// when there is one, and both ends check that the other side runs as the same user, so another
// account on the machine can neither send files in nor pose as the running program.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Longest message accepted over the socket (a path, base64-encoded); a longer one is dropped.
  static constexpr qsizetype kMaxMessageBytes = 16 * 1024;

  explicit SingleInstance(QString serverName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket name of this user's program.
  static QString defaultServerName();

  // Hands `path` (empty: only raise the window) to a running program; true when one took it.
  // Blocks at most `timeoutMs`; meant for start-up, before the event loop runs.
  static bool handOff(const QString& serverName, const QString& path, int timeoutMs = 3000);

  // Takes the name for this process, clearing a socket left behind by a crashed run; false when
  // it cannot be taken.
  bool listen();
  QString serverName() const { return serverName_; }

 signals:
  // A second start arrived; `path` is its file or empty.
  void activated(const QString& path);

 private:
  void accept();
  void readMessage(QLocalSocket* socket);

  QString serverName_;
  QLocalServer server_;
};

// True when the process at the other end of `socket` runs as this process's user. Platforms that
// cannot tell rely on the socket's access rights and answer true.
bool peerIsSameUser(const QLocalSocket& socket);

}  // namespace plivan
