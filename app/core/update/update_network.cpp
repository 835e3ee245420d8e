#include "core/update/update_network.h"

#include "core/update/update_environment.h"

#include <QRegularExpression>
#include <QSslConfiguration>

namespace plivan {

QNetworkRequest makeUpdateRequest(const QUrl& url, std::chrono::milliseconds timeout) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  const auto& extra = UpdateEnvironment::current().extraCaCertificates;
  if (!extra.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(extra);
    request.setSslConfiguration(tls);
  }
  return request;
}

QString localTimestampNow() {
  return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseLocalTimestamp(const QString& text) {
  // Other writers store microseconds; Qt reads at most milliseconds.
  static const QRegularExpression shape(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(?::\\d{2})?)(?:\\.(\\d{1,3})\\d*)?$"));
  const auto match = shape.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  QString normalized = match.captured(1);
  if (match.hasCaptured(2))
    normalized += QLatin1Char('.') + match.captured(2).leftJustified(3, QLatin1Char('0'));
  const QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

}  // namespace plivan
