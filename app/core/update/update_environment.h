#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace plivan {

// What the running program reports about itself; nothing when the platform cannot tell.
struct PlatformVersion {
  QString version;
  QString buildNumber;
};

// Where the update subsystem looks and whom it trusts. The shipped program always uses
// builtIn(): the endpoints and the publisher key are build settings. Only test code can put
// another environment in place (see overrideUpdateEnvironmentForTesting); no setting, file or
// screen reaches it.
struct UpdateEnvironment {
  QString primaryEndpoint;
  QString fallbackEndpoint;
  QString publicKeyHex;
  int httpsPort = 443;
  std::chrono::milliseconds requestTimeout{5000};
  QList<QSslCertificate> extraCaCertificates;
  std::function<std::optional<PlatformVersion>()> platformVersion;

  static UpdateEnvironment builtIn();
  static const UpdateEnvironment& current();
};

// Test-only seam: replaces the environment for this process until called with nothing.
void overrideUpdateEnvironmentForTesting(std::optional<UpdateEnvironment> environment);

}  // namespace plivan
