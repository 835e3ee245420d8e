#pragma once

#include "base/network/network_policy.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace plivan {

// Where the account, sync and update services are. Normally the build's primary endpoint with its
// fallback. A workshop that runs its own plivan-server names one https address, without
// rebuilding: PLIVAN_SERVER_URL in the environment, or the same key in the configuration file.
// That address is then the one endpoint of all three services, with no fallback; the build's
// endpoints stay on the allow-list, and the own server joins it as exactly its origin.
struct ServiceEndpoints {
  static inline const QString kSettingName = QStringLiteral("PLIVAN_SERVER_URL");

  QString primary;   // base URL, no trailing "/"
  QString fallback;  // empty when there is none (an own server has none)
  bool ownServer = false;

  // The endpoints the services try, in order (the fallback only when there is one).
  QStringList inOrder() const;
  // The origins the network client may reach: the build's two endpoints, plus the own server.
  NetworkPolicy policy() const;
  // A server address the sync card may name: https with the host of one of the build's endpoints
  // and the port absent or 443, or exactly the own server's origin. Paths are not checked.
  bool isServiceAddress(const QString& address) const;
  // The accepted addresses as the refusal message lists them ("https://host", ...).
  QStringList acceptedAddresses() const;

  static ServiceEndpoints builtIn();
  // `url` as parseServerUrl gives it.
  static ServiceEndpoints ownServerAt(const QString& url);

  // "https://HOST[:PORT]", trailing "/" allowed: lower-cased, port 443 and trailing "/" dropped.
  // Nothing for anything else (another scheme, a path, a query, user info, no host).
  static std::optional<QString> parseServerUrl(const QString& text);

  struct Resolution;
  // The environment's value is taken before the file's; a blank value counts as absent, and a
  // value that is not an https address is ignored with a warning.
  static Resolution resolve(const std::optional<QString>& environmentValue,
                            const std::optional<QString>& configuredValue);

  // The program's endpoints, settled once per process from the environment and the configuration
  // file; the warnings go to the log (standard error).
  static const ServiceEndpoints& current();
  // The configuration file: an INI file of the program's own ("Plivan/Plivan.ini" in the user's
  // configuration folder), shared by the window and plivan-cli.
  static QString configFilePath();

  bool operator==(const ServiceEndpoints&) const = default;
};

struct ServiceEndpoints::Resolution {
  ServiceEndpoints endpoints;
  QStringList warnings;  // one line per ignored value
};

}  // namespace plivan
