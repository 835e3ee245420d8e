/*
 * Builds the update environment from the service endpoints and the build settings. current()
 * returns the test override when one is set, and otherwise an environment built once on first use
 * and kept for the process.
 */
#include "core/update/update_environment.h"

#include "base/network/service_endpoints.h"
#include "plivan_build_config.h"

#include <QCoreApplication>
#include <QUrl>

namespace plivan {

namespace {

std::optional<UpdateEnvironment>& overridden() {
  static std::optional<UpdateEnvironment> environment;
  return environment;
}

std::optional<PlatformVersion> runningProgramVersion() {
  QString version = QCoreApplication::applicationVersion();
  // When the application reports no version, the compiled-in version is used, paired with the
  // compiled-in build code.
  if (version.isEmpty()) version = QString::fromUtf8(build::kVersion);
  return PlatformVersion{version, QString::number(build::kBuildCode)};
}

}  // namespace

UpdateEnvironment UpdateEnvironment::builtIn() {
  return forServiceEndpoints(ServiceEndpoints::current());
}

UpdateEnvironment UpdateEnvironment::forServiceEndpoints(const ServiceEndpoints& endpoints) {
  UpdateEnvironment environment;
  environment.primaryEndpoint = endpoints.primary;
  environment.fallbackEndpoint = endpoints.fallback;
  // Only an own server moves the port: an endpoint naming port 8443 gives 8443, and one naming no
  // port keeps 443.
  if (endpoints.ownServer) environment.httpsPort = QUrl(endpoints.primary).port(443);
  environment.publicKeyHex = QString::fromUtf8(build::kUpdatePublicKeyHex);
  environment.platformVersion = &runningProgramVersion;
  return environment;
}

const UpdateEnvironment& UpdateEnvironment::current() {
  static const UpdateEnvironment shipped = builtIn();
  const auto& testing = overridden();
  return testing ? *testing : shipped;
}

void overrideUpdateEnvironmentForTesting(std::optional<UpdateEnvironment> environment) {
  overridden() = std::move(environment);
}

}  // namespace plivan
