/*
 * Picks the service endpoints: either the build's primary and fallback addresses, or a workshop's
 * own server named by the PLIVAN_SERVER_URL environment variable or a setting in an INI file.
 * current() resolves this once and keeps the result. resolve() checks the environment before the
 * file, uses the first valid value and adds a Turkish warning for each invalid one. policy(),
 * isServiceAddress() and acceptedAddresses() describe, for the network client and for users, which
 * addresses count as the service.
 */
#include "base/network/service_endpoints.h"

#include "plivan_build_config.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QUrl>

namespace plivan {

Q_LOGGING_CATEGORY(lcEndpoints, "plivan.network.endpoints")

namespace {

QString withoutTrailingSlashes(const QString& address) {
  QString result = address.trimmed();
  while (result.endsWith(QLatin1Char('/'))) result.chop(1);
  return result;
}

QString builtInPrimary() {
  return withoutTrailingSlashes(QString::fromUtf8(build::kPrimaryEndpoint));
}

QString builtInFallback() {
  return withoutTrailingSlashes(QString::fromUtf8(build::kFallbackEndpoint));
}

QString hostOf(const QString& endpoint) {
  return QUrl(endpoint).host().toLower();
}

QSettings configFile() {
  // An INI file under fixed names: the window and plivan-cli name their application differently,
  // and an operator edits a file more easily than the registry.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Plivan"),
                   QStringLiteral("Plivan"));
}

// A blank or whitespace-only value counts as unset, so a blank environment variable does not hide
// the file's setting.
std::optional<QString> nonBlank(const std::optional<QString>& value) {
  if (!value || value->trimmed().isEmpty()) return std::nullopt;
  return value;
}

// What a warning repeats of a refused value: never a password written into the address.
QString shownValue(const QString& value) {
  // Only a valid URL has its user info removed; any other text is repeated trimmed, as given.
  const QUrl url(value.trimmed());
  if (url.isValid() && !url.userInfo().isEmpty()) return url.toString(QUrl::RemoveUserInfo);
  return value.trimmed();
}

}  // namespace

// The primary comes first; an own server has no fallback, so the list then holds one entry.
QStringList ServiceEndpoints::inOrder() const {
  QStringList endpoints{primary};
  if (!fallback.isEmpty()) endpoints.append(fallback);
  return endpoints;
}

NetworkPolicy ServiceEndpoints::policy() const {
  // The built-in endpoints stay allowed even when an own server is set; including() adds the own
  // server on top.
  const NetworkPolicy shipped({QUrl(builtInPrimary()), QUrl(builtInFallback())});
  return ownServer ? shipped.including(QUrl(primary)) : shipped;
}

bool ServiceEndpoints::isServiceAddress(const QString& address) const {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme().toLower() != QLatin1String("https")) return false;
  const QString host = url.host().toLower();
  // A built-in host counts only over https on the default port, either left out or written as 443.
  if ((url.port() == -1 || url.port() == 443) &&
      (host == hostOf(builtInPrimary()) || host == hostOf(builtInFallback())))
    return true;
  if (!ownServer) return false;
  const QUrl own(primary);
  // An own server must match host and port, with 443 as the default; primary needs no lowercasing
  // here because parseServerUrl has already lowercased its host.
  return url.userInfo().isEmpty() && host == own.host() && url.port(443) == own.port(443);
}

QStringList ServiceEndpoints::acceptedAddresses() const {
  QStringList addresses{QStringLiteral("https://") + hostOf(builtInPrimary()),
                        QStringLiteral("https://") + hostOf(builtInFallback())};
  if (ownServer) addresses.append(primary);
  return addresses;
}

ServiceEndpoints ServiceEndpoints::builtIn() {
  return ServiceEndpoints{builtInPrimary(), builtInFallback(), false};
}

ServiceEndpoints ServiceEndpoints::ownServerAt(const QString& url) {
  return ServiceEndpoints{url, QString(), true};
}

std::optional<QString> ServiceEndpoints::parseServerUrl(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
  if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
  // A path made only of slashes passes; "/api" is refused.
  if (!url.path().isEmpty() && !withoutTrailingSlashes(url.path()).isEmpty()) return std::nullopt;
  if (url.port() == 0) return std::nullopt;
  QUrl normalized;
  normalized.setScheme(QStringLiteral("https"));
  normalized.setHost(url.host().toLower());
  if (url.port() != -1 && url.port() != 443) normalized.setPort(url.port());
  return normalized.toString();
}

ServiceEndpoints::Resolution ServiceEndpoints::resolve(const std::optional<QString>& environmentValue,
                                                       const std::optional<QString>& configuredValue) {
  // Starts from the built-in endpoints, which stay in place when no source gives a valid address.
  Resolution resolution{builtIn(), {}};
  const std::pair<std::optional<QString>, QString> sources[] = {
      {nonBlank(environmentValue), QStringLiteral("ortam değişkeni")},
      {nonBlank(configuredValue), QStringLiteral("yapılandırma dosyası")},
  };
  for (const auto& [value, source] : sources) {
    if (!value) continue;
    if (const auto url = parseServerUrl(*value)) {
      // The first valid source wins and the loop stops, so a later source is neither used nor
      // warned about.
      resolution.endpoints = ownServerAt(*url);
      break;
    }
    // An invalid environment value is warned about and the configuration file is tried next; two
    // invalid values give two warnings.
    resolution.warnings.append(
        QStringLiteral(
            "%1 yok sayıldı (%2): https://SUNUCU[:PORT] biçiminde bir adres bekleniyor, verilen \"%3\".")
            .arg(kSettingName, source, shownValue(*value)));
  }
  return resolution;
}

const ServiceEndpoints& ServiceEndpoints::current() {
  // A function-local static runs this once per process, so later changes to the environment or the
  // file take effect only after a restart.
  static const ServiceEndpoints endpoints = [] {
    std::optional<QString> environmentValue;
    if (qEnvironmentVariableIsSet("PLIVAN_SERVER_URL"))
      environmentValue = qEnvironmentVariable("PLIVAN_SERVER_URL");
    std::optional<QString> configuredValue;
    // The QVariant is invalid when the key is absent, and configuredValue then stays empty.
    const QVariant stored = configFile().value(kSettingName);
    if (stored.isValid()) configuredValue = stored.toString();
    const Resolution resolution = resolve(environmentValue, configuredValue);
    for (const QString& warning : resolution.warnings) qCWarning(lcEndpoints).noquote() << warning;
    if (resolution.endpoints.ownServer)
      qCDebug(lcEndpoints).noquote() << "own server:" << resolution.endpoints.primary;
    return resolution.endpoints;
  }();
  return endpoints;
}

// Returns the file path that QSettings picks for the same names and scope configFile uses.
QString ServiceEndpoints::configFilePath() {
  return configFile().fileName();
}

}  // namespace plivan
