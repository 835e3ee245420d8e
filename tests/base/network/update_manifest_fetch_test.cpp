#include "core/platform/secure_key_storage.h"
#include "core/update/update_environment.h"
#include "core/update/update_service.h"
#include "support/loopback_http.h"
#include "support/run_task.h"
#include "support/test_clock.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <array>

namespace plivan {
namespace {

using test::ScriptedHttpServer;
using Delivery = ScriptedHttpServer::Delivery;

const QByteArray kManifestPath = "/indir/surum.json";
const QByteArray kSignaturePath = "/indir/surum.json.sig";
constexpr qsizetype kManifestCap = qsizetype{256} << 10;

// A publisher key of the test's own, made with libsodium.
class Publisher {
 public:
  Publisher() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey_.data(), secretKey_.data());
  }
  QString publicKeyHex() const {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(publicKey_.data()), crypto_sign_PUBLICKEYBYTES).toHex());
  }
  QByteArray signatureOf(const QByteArray& bytes) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()), secretKey_.data());
    return QByteArray(reinterpret_cast<const char*>(signature.data()), crypto_sign_BYTES).toBase64();
  }

 private:
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey_{};
};

// A manifest for the running build (so the check ends "up to date"), padded to `size` bytes.
QByteArray manifestOfSize(qsizetype size) {
  const QByteArray open = R"({"surum":"1.4.0","kod":5,"notlar":[")";
  const QByteArray close = R"("]})";
  return open + QByteArray(size - open.size() - close.size(), 'n') + close;
}

// The update check tries the fallback endpoint whenever the primary's manifest does not arrive
// whole, in time and within its cap; a cut or oversized manifest is never taken as the answer.
// Each case has servers of its own: Qt may send a request again after a broken answer.
class UpdateManifestFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::runTask(SecureKeyStorage().deleteKey(QStringLiteral("update_last_check_time")));
  }
  void TearDown() override { overrideUpdateEnvironmentForTesting(std::nullopt); }

  test::TestClock clock_;

  void pointAt(const ScriptedHttpServer& primary, const ScriptedHttpServer& fallback) {
    UpdateEnvironment environment;
    environment.primaryEndpoint = primary.baseUrl();
    environment.fallbackEndpoint = fallback.baseUrl();
    environment.publicKeyHex = publisher.publicKeyHex();
    environment.requestTimeout = std::chrono::milliseconds(1000);
    environment.platformVersion = [] {
      return std::optional<PlatformVersion>(PlatformVersion{QStringLiteral("1.4.0"), QStringLiteral("5")});
    };
    overrideUpdateEnvironmentForTesting(environment);
  }
  void serve(ScriptedHttpServer& server, const QByteArray& manifest, Delivery delivery = Delivery::Whole) {
    server.queue(kManifestPath, {200, manifest, {{"Content-Type", "application/json"}}, delivery});
    server.queue(kSignaturePath, {200, publisher.signatureOf(manifest), {{"Content-Type", "text/plain"}}});
  }

  Publisher publisher;
};

TEST_F(UpdateManifestFetchTest, AManifestThatDoesNotArriveWholeSendsTheCheckToTheFallback) {
  const QByteArray manifest = manifestOfSize(200);
  struct Case {
    const char* what;
    QByteArray primaryBody;  // what the primary serves (its signature is always right for it)
    Delivery delivery;
    bool fallbackAsked;
  };
  const Case cases[] = {
      {"whole", manifest, Delivery::Whole, false},
      {"exactly at the cap", manifestOfSize(kManifestCap), Delivery::Whole, false},
      {"one byte over the cap", manifestOfSize(kManifestCap + 1), Delivery::Whole, true},
      {"over the cap, in chunks", manifestOfSize(kManifestCap + 1), Delivery::Chunked, true},
      {"shorter than declared", manifest, Delivery::ShortBody, true},
      {"stalls after the headers", manifest, Delivery::StallAfterHeaders, true},
      {"trickles past the time limit", manifest, Delivery::Trickle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer primary;
    ScriptedHttpServer fallback;
    pointAt(primary, fallback);
    serve(primary, c.primaryBody, c.delivery);
    serve(fallback, manifest);
    UpdateService service(clock_, makeSecureUpdateKeyStore());
    EXPECT_EQ(test::runTask(service.checkForUpdate(true)), std::nullopt);
    EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::upToDate);
    EXPECT_EQ(service.statusMessage(), QStringLiteral("Uygulama güncel (v1.4.0)"));
    EXPECT_GE(primary.hits(kManifestPath), 1);
    EXPECT_EQ(fallback.hits(kManifestPath), c.fallbackAsked ? 1 : 0);
  }
}

TEST_F(UpdateManifestFetchTest, WhenNeitherEndpointDeliversTheCheckSaysSo) {
  ScriptedHttpServer primary;
  ScriptedHttpServer fallback;
  pointAt(primary, fallback);
  serve(primary, manifestOfSize(300), Delivery::ShortBody);
  serve(fallback, manifestOfSize(kManifestCap + 1));
  UpdateService service(clock_, makeSecureUpdateKeyStore());
  EXPECT_EQ(test::runTask(service.checkForUpdate(true)), std::nullopt);
  EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::error);
  EXPECT_EQ(service.statusMessage(), QStringLiteral("Güncelleme sunucusuna ulaşılamadı."));
}

}  // namespace
}  // namespace plivan
