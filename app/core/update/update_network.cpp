/*
 * Holds the network helpers of the update subsystem: the TLS trust for update requests, the fetch
 * of manifest files from the environment's endpoints, and the text form of stored timestamps.
 * fetchUpdateFile logs a NetworkError and turns it into an empty result, so callers see either a
 * whole answer or nothing.
 */
#include "core/update/update_network.h"

#include "base/network/network_error.h"
#include "core/update/update_environment.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace plivan {

Q_LOGGING_CATEGORY(lcUpdateNetwork, "plivan.update.network")

std::optional<QSslConfiguration> updateTls() {
  const auto& extra = UpdateEnvironment::current().extraCaCertificates;
  // No configuration is returned here, which leaves TLS to the request's default.
  if (extra.isEmpty()) return std::nullopt;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.addCaCertificates(extra);
  return tls;
}

QCoro::Task<std::optional<NetworkAnswer>> fetchUpdateFile(QUrl url) {
  const auto& environment = UpdateEnvironment::current();
  const NetworkClient client(
      NetworkClient::sharedAccessManager(),
      NetworkPolicy({QUrl(environment.primaryEndpoint), QUrl(environment.fallbackEndpoint)}));
  NetworkRequest request;
  request.url = url;
  request.headers = {{"Cache-Control", "no-cache"}};
  request.timeLimit = environment.requestTimeout;
  request.kind = AnswerKind::UpdateManifest;
  request.tls = updateTls();
  try {
    co_return co_await client.send(std::move(request));
  } catch (const NetworkError& e) {
    // The query is removed from the address before it is logged.
    qCInfo(lcUpdateNetwork) << "no whole answer from" << url.toString(QUrl::RemoveQuery) << ":"
                            << e.message();
  }
  co_return std::nullopt;
}

QString localTimestamp(const QDateTime& time) {
  return time.toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseLocalTimestamp(const QString& text) {
  // Other writers store microseconds; Qt reads at most milliseconds.
  static const QRegularExpression shape(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(?::\\d{2})?)(?:\\.(\\d{1,3})\\d*)?$"));
  const auto match = shape.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  QString normalized = match.captured(1);
  // Fractions are cut or padded to three digits: .5 becomes .500, and .123456 becomes .123 because
  // the pattern drops the extra digits.
  if (match.hasCaptured(2))
    normalized += QLatin1Char('.') + match.captured(2).leftJustified(3, QLatin1Char('0'));
  const QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

}  // namespace plivan
