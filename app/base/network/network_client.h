#pragma once

#include "base/network/network_policy.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace plivan {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct NetworkRequest {
  QByteArray method = "GET";
  QUrl url;
  HeaderList headers;
  QByteArray body;
  std::chrono::milliseconds timeLimit{10000};  // for the whole request, body included
  // Above zero: the request also fails once nothing has moved for this long. A download that may
  // rightly take long pairs a generous time limit with a short stall limit.
  std::chrono::milliseconds stallLimit{0};
  AnswerKind kind = AnswerKind::Json;
  std::optional<qint64> sizeCap;         // a tighter cap than the kind's, never a looser one
  std::optional<QSslConfiguration> tls;  // the default trust store when absent
};

// Where stream() puts the body of a successful answer while it arrives. Either function may
// throw: the transfer then stops and stream() passes the exception on.
struct BodySink {
  std::function<void(const QByteArray& chunk)> write;  // the next chunk, in order
  // After each chunk: the bytes received so far and the declared length (0 when unknown).
  std::function<void(qint64 received, qint64 total)> progress;
};

// A whole answer: any status (3xx included: redirects are never followed) with its full body.
struct NetworkAnswer {
  int status = 0;
  QByteArray body;
  HeaderList headers;
  // The first header of that name (compared without case), empty when absent.
  QByteArray header(const QByteArray& name) const;
  // The body as text in the character set its content type names.
  QString text() const;
};

// Text of a body in the character set a content type names; ISO-8859-1 when it names none it knows.
QString decodeText(const QByteArray& body, const QByteArray& contentType);

// The one HTTP client of the account, sync and update services, with one policy: only the allowed
// endpoints, no redirects (a bearer token or a login secret must never reach another host), no
// cookies, a time limit for the whole request (and a stall limit where one is asked for), and a
// size cap per kind of answer. An answer that breaks off before its end is a NetworkError, never
// a short body.
class NetworkClient {
 public:
  NetworkClient(QNetworkAccessManager* manager, NetworkPolicy policy);

  // The connection-pooling access manager the services share unless a test passes its own.
  static QNetworkAccessManager* sharedAccessManager();

  QNetworkAccessManager* accessManager() const { return manager_; }
  const NetworkPolicy& policy() const { return policy_; }
  void setPolicy(NetworkPolicy policy) { policy_ = std::move(policy); }

  // Throws NetworkError when no whole answer came back.
  QCoro::Task<NetworkAnswer> send(NetworkRequest request) const;
  // As send(), but the body of a 2xx answer goes to the sink chunk by chunk as it arrives instead
  // of being kept; the answer comes back without it. Of any other status only the head is read. The size
  // cap and the rule that a short body is a failure hold as for send(). Throws NetworkError, or
  // what the sink threw.
  QCoro::Task<NetworkAnswer> stream(NetworkRequest request, BodySink sink) const;

 private:
  QCoro::Task<NetworkAnswer> run(NetworkRequest request, std::optional<BodySink> sink) const;

  QPointer<QNetworkAccessManager> manager_;
  NetworkPolicy policy_;
};

}  // namespace plivan
