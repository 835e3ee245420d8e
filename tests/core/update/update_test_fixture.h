#pragma once

#include "test_crypto.h"
#include "test_https_server.h"

#include "core/update/update_environment.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace plivan::test {

// Two HTTPS update servers on loopback (primary and fallback), a publisher key of the test's own
// and the update environment pointed at them for the duration of a test.
class UpdateServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Re-points the environment, e.g. after replacing a server.
  void applyEnvironment();
  // Serves `manifest` and its signature (by `signer`, the test publisher by default).
  static void serveSigned(TestHttpsServer& server, const QByteArray& manifest,
                          const TestSigningKey* signer = nullptr);
  static void serveSignedTo(TestHttpsServer& server, const QByteArray& manifest,
                            const TestSigningKey& signer);

  static const TestTlsIdentity& tls();
  static const TestSigningKey& publisher();

  std::unique_ptr<TestHttpsServer> primary;
  std::unique_ptr<TestHttpsServer> fallback;
  int allowedPort = 0;  // the port artifact addresses may use; the primary's unless changed
  std::chrono::milliseconds timeout{5000};
  std::optional<PlatformVersion> platform = PlatformVersion{QStringLiteral("1.4.0"), QStringLiteral("5")};
  // The flow under test is the one that installs (Windows); it runs here up to the hand-over.
  UpdatePlatform system = UpdatePlatform::windows;
  QTemporaryDir temp;
};

}  // namespace plivan::test
