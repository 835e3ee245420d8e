#pragma once

#include "core/network/network_policy.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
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
  AnswerKind kind = AnswerKind::Json;
  std::optional<QSslConfiguration> tls;  // the default trust store when absent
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
// cookies, one time limit for the whole request, and a size cap per kind of answer. An answer
// that breaks off before its end is a NetworkError, never a short body.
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

 private:
  QPointer<QNetworkAccessManager> manager_;
  NetworkPolicy policy_;
};

}  // namespace plivan
