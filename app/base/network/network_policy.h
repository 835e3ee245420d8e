#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <QtGlobal>

#include <optional>

namespace plivan {

// What the caller expects back; each kind has its own size cap.
enum class AnswerKind {
  Json,            // account answers, the vault call and the upload acknowledgement
  SyncPage,        // one page of remote changes
  UpdateManifest,  // the release manifest and its signature
  UpdatePackage,   // a release package, streamed to a file
};

// The largest body accepted for the kind, in bytes.
qint64 answerSizeCap(AnswerKind kind);

// Which addresses the network client may reach: the origins (scheme, host, port) of a fixed list
// of endpoints. Plain http is refused unless the host is a loopback address, so a secret never
// travels in clear text to another machine. The shipped program builds its policy from
// serviceEndpoints(); other lists come from test code only.
class NetworkPolicy {
 public:
  // The primary and the fallback service endpoints of the build, and the workshop's own server
  // when one is set (ServiceEndpoints::current()).
  static NetworkPolicy serviceEndpoints();

  explicit NetworkPolicy(const QList<QUrl>& endpoints);

  bool allows(const QUrl& url) const;
  // The same list with one more endpoint.
  NetworkPolicy including(const QUrl& endpoint) const;

 private:
  struct Origin {
    QString scheme;
    QString host;
    int port = -1;
    bool operator==(const Origin&) const = default;
  };
  static std::optional<Origin> originOf(const QUrl& url);

  QList<Origin> origins_;
};

}  // namespace plivan
