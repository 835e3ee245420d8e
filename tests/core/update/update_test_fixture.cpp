/*
 * Runs two loopback HTTPS servers sharing one generated TLS identity, and points the update
 * environment at them with the test publisher's key. SetUp creates both servers, takes the
 * primary's port as the allowed artifact port and applies the environment. applyEnvironment must
 * run again after any fixture field it copies changes. TearDown removes the override.
 */
#include "update_test_fixture.h"

namespace plivan::test {

const TestTlsIdentity& UpdateServerFixture::tls() {
  // Generated once per process; all servers share it, so the single extra CA certificate fits
  // every server.
  static const TestTlsIdentity identity = TestTlsIdentity::generate();
  return identity;
}

const TestSigningKey& UpdateServerFixture::publisher() {
  // One key for all tests, so signatures from serveSigned verify under the key applyEnvironment
  // installs.
  static const TestSigningKey key;
  return key;
}

void UpdateServerFixture::SetUp() {
  ASSERT_TRUE(temp.isValid());
  primary = std::make_unique<TestHttpsServer>(tls());
  fallback = std::make_unique<TestHttpsServer>(tls());
  allowedPort = primary->port();
  applyEnvironment();
}

void UpdateServerFixture::TearDown() {
  // An empty optional removes the override set by SetUp or by a test.
  overrideUpdateEnvironmentForTesting(std::nullopt);
}

void UpdateServerFixture::applyEnvironment() {
  UpdateEnvironment environment;
  environment.primaryEndpoint = primary->baseUrl();
  environment.fallbackEndpoint = fallback->baseUrl();
  environment.publicKeyHex = publisher().publicKeyHex();
  environment.platform = system;
  environment.httpsPort = allowedPort;
  environment.requestTimeout = timeout;
  environment.extraCaCertificates = {tls().certificate};
  // Copied into the callback, so changing the field later has no effect until applyEnvironment
  // runs again.
  const auto version = platform;
  environment.platformVersion = [version] {
    return version;
  };
  overrideUpdateEnvironmentForTesting(environment);
}

void UpdateServerFixture::serveSigned(TestHttpsServer& server, const QByteArray& manifest,
                                      const TestSigningKey* signer) {
  serveSignedTo(server, manifest, signer ? *signer : publisher());
}

void UpdateServerFixture::serveSignedTo(TestHttpsServer& server, const QByteArray& manifest,
                                        const TestSigningKey& signer) {
  server.route(QStringLiteral("/indir/surum.json"), {200, manifest, "application/json", true});
  server.route(QStringLiteral("/indir/surum.json.sig"),
               {200, signer.signBase64(manifest).toLatin1() + "\n", "text/plain; charset=utf-8", true});
}

}  // namespace plivan::test
