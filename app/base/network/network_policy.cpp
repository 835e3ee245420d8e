/*
 * Holds the table of answer size caps and the allow-list of origins that requests are checked
 * against. originOf lowercases the scheme and host and fills in the default port, and the
 * constructor and including() use it to add each valid origin once. allows() checks a URL the same
 * way, then also refuses user info and plain http to any host that is not loopback.
 */
#include "base/network/network_policy.h"

#include "base/network/service_endpoints.h"

#include <QHostAddress>

namespace plivan {

namespace {

bool isLoopbackHost(const QString& host) {
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

// The caps are 1 MiB, 16 MiB, 256 KiB and 150 MiB; the trailing 0 is reached only for a value
// outside the enum.
qint64 answerSizeCap(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Json:
      return qint64{1} << 20;
    case AnswerKind::SyncPage:
      return qint64{16} << 20;
    case AnswerKind::UpdateManifest:
      return qint64{256} << 10;
    case AnswerKind::UpdatePackage:
      return qint64{150} << 20;  // the program's limit for any file it takes in
  }
  return 0;
}

NetworkPolicy NetworkPolicy::serviceEndpoints() {
  return ServiceEndpoints::current().policy();
}

NetworkPolicy::NetworkPolicy(const QList<QUrl>& endpoints) {
  for (const QUrl& endpoint : endpoints) {
    if (const auto origin = originOf(endpoint); origin && !origins_.contains(*origin))
      origins_.append(*origin);
  }
}

std::optional<NetworkPolicy::Origin> NetworkPolicy::originOf(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  Origin origin{url.scheme().toLower(), url.host().toLower(), -1};
  const int defaultPort = origin.scheme == QLatin1String("https")  ? 443
                          : origin.scheme == QLatin1String("http") ? 80
                                                                   : -1;
  origin.port = url.port(defaultPort);
  return origin;
}

bool NetworkPolicy::allows(const QUrl& url) const {
  const auto origin = originOf(url);
  if (!origin || !url.userInfo().isEmpty()) return false;
  // An http loopback URL still has to match a listed origin.
  if (origin->scheme != QLatin1String("https") && !isLoopbackHost(origin->host)) return false;
  return origins_.contains(*origin);
}

NetworkPolicy NetworkPolicy::including(const QUrl& endpoint) const {
  NetworkPolicy wider = *this;
  if (const auto origin = originOf(endpoint); origin && !wider.origins_.contains(*origin))
    wider.origins_.append(*origin);
  return wider;
}

}  // namespace plivan
