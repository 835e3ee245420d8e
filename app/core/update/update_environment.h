#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace plivan {

struct ServiceEndpoints;

// What the running program reports about itself; nothing when the platform cannot tell.
struct PlatformVersion {
  QString version;
  QString buildNumber;
};

// The kind of system the program runs on, as far as updates care. Windows (and the phone build)
// install a release from inside the program; a Linux desktop only announces it, because a packaged
// Linux program is updated by its package manager; any other desktop only announces it too.
enum class UpdatePlatform { windows, android, linuxDesktop, otherDesktop };

inline constexpr UpdatePlatform kRunningUpdatePlatform =
#if defined(Q_OS_WIN)
    UpdatePlatform::windows;
#elif defined(Q_OS_ANDROID)
    UpdatePlatform::android;
#elif defined(Q_OS_LINUX)
    UpdatePlatform::linuxDesktop;
#else
    UpdatePlatform::otherDesktop;
#endif

constexpr bool installsInsideProgram(UpdatePlatform platform) {
  return platform == UpdatePlatform::windows || platform == UpdatePlatform::android;
}

// Where the update subsystem looks and whom it trusts. The shipped program always uses
// builtIn(): the publisher key is a build setting, and so are the endpoints unless the workshop
// names its own server (ServiceEndpoints). Only test code can put another environment in place
// (see overrideUpdateEnvironmentForTesting); no screen reaches it.
struct UpdateEnvironment {
  QString primaryEndpoint;
  QString fallbackEndpoint;  // empty: there is none
  QString publicKeyHex;
  UpdatePlatform platform = kRunningUpdatePlatform;
  int httpsPort = 443;
  std::chrono::milliseconds requestTimeout{5000};
  // The largest package a download takes; the network client's cap for packages when absent.
  std::optional<qint64> packageSizeCap;
  // A package download that receives nothing for this long is abandoned.
  std::chrono::milliseconds downloadStallLimit{30000};
  QList<QSslCertificate> extraCaCertificates;
  std::function<std::optional<PlatformVersion>()> platformVersion;

  static UpdateEnvironment builtIn();
  // The build's key and defaults over `endpoints`. An own server has no fallback, and its port
  // is the one package addresses may name.
  static UpdateEnvironment forServiceEndpoints(const ServiceEndpoints& endpoints);
  static const UpdateEnvironment& current();
};

// Test-only seam: replaces the environment for this process until called with nothing.
void overrideUpdateEnvironmentForTesting(std::optional<UpdateEnvironment> environment);

}  // namespace plivan
