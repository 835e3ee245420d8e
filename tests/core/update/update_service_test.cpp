/*
 * Drives UpdateService against the fixture's two loopback HTTPS servers, checking what a check
 * reports for each manifest, signature, key, endpoint and platform, and what it leaves in the key
 * store. Each test serves a manifest with serveSigned, or with hand-set routes, and runs
 * checkForUpdate to completion with runTask. It then reads checkStatus, statusMessage,
 * availableUpdate and the server hit counters. Table-driven tests build a fresh UpdateService per
 * case, so a status or update left by one case cannot satisfy the next. The last-check, snooze and
 * auto-check keys are cleared before every test and are written directly to set up the skip rules.
 */
#include "update_test_fixture.h"

#include "core/platform/secure_key_storage.h"
#include "core/update/update_service.h"
#include "support/run_task.h"
#include "support/test_clock.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

namespace plivan {
namespace {

using test::TestHttpsServer;

// Key-store names the service reads and writes; tests seed them with store.writeKey or inspect
// them through stored().
const QString kLastCheck = QStringLiteral("update_last_check_time");
const QString kSnooze = QStringLiteral("update_snooze_until");
const QString kAutoCheck = QStringLiteral("update_auto_check_enabled");

// A manifest whose package is offered both to Windows and to the Linux/Android choice.
QByteArray manifest(qint64 kod, const QString& url, const char* surum = "2.0.0") {
  // The hash is upper case and the size is included so the tests can show that the parsed artifact
  // lowercases the hash.
  nlohmann::ordered_json artifact = {{"url", url.toStdString()}, {"sha256", "AB"}, {"boyut", 10}};
  nlohmann::ordered_json json = {{"surum", surum},
                                 {"kod", kod},
                                 {"notlar", {"Hızlı", 3}},
                                 {"windows", artifact},
                                 {"android", {{"arm64-v8a", artifact}}}};
  return QByteArray::fromStdString(json.dump());
}

class UpdateServiceTest : public test::UpdateServerFixture {
 protected:
  void SetUp() override {
    UpdateServerFixture::SetUp();
    // Clears every stored setting, so nothing written by an earlier test or case changes whether
    // an automatic check runs.
    for (const QString& key : {kLastCheck, kSnooze, kAutoCheck}) runTask(store.deleteKey(key));
  }

  QString packageUrl(const QString& file = QStringLiteral("paket.zip")) const {
    return primary->baseUrl() + QStringLiteral("/indir/") + file;
  }
  // Reads through the same storage the service uses; empty optional when the key was never
  // written.
  std::optional<QString> stored(const QString& key) { return runTask(store.readKey(key)); }

  SecureKeyStorage store;
  test::TestClock clock_;
  // Fixture default for single-check tests; table-driven tests build their own instances instead.
  UpdateService service{clock_, makeSecureUpdateKeyStore()};
};

// Build numbers are measured against the fixture's running build "5" at version 1.4.0: kod 6 is
// newer, 5 and 4 are up to date.
TEST_F(UpdateServiceTest, VerifiedManifestDecidesTheOutcome) {
  struct Case {
    const char* name;
    QByteArray body;
    UpdateCheckStatus status;
    QString message;
  };
  const QString base = primary->baseUrl();
  const Case cases[] = {
      {"newer build", manifest(6, packageUrl()), UpdateCheckStatus::updateAvailable,
       QStringLiteral("Yeni sürüm v2.0.0 hazır")},
      {"same build", manifest(5, packageUrl()), UpdateCheckStatus::upToDate,
       QStringLiteral("Uygulama güncel (v1.4.0)")},
      {"older build", manifest(4, packageUrl()), UpdateCheckStatus::upToDate,
       QStringLiteral("Uygulama güncel (v1.4.0)")},
      {"plain http", manifest(6, QStringLiteral("http://127.0.0.1:%1/p.zip").arg(allowedPort)),
       UpdateCheckStatus::error, QStringLiteral("Güvenlik hatası: Geçersiz indirme adresi.")},
      {"other host", manifest(6, QStringLiteral("https://indir.example.com/p.zip")), UpdateCheckStatus::error,
       QStringLiteral("Güvenlik hatası: Geçersiz indirme adresi.")},
      {"port 8443", manifest(6, QStringLiteral("https://127.0.0.1:8443/p.zip")), UpdateCheckStatus::error,
       QStringLiteral("Güvenlik hatası: Geçersiz indirme adresi.")},
      {"no package", manifest(6, QString()), UpdateCheckStatus::error,
       QStringLiteral("Bu platform için indirme paketi bulunamadı.")},
      {"code of the wrong kind", R"({"surum":"2.0.0","kod":"6"})", UpdateCheckStatus::error,
       QStringLiteral("Güncelleme denetlenemedi")},
      {"malformed JSON", R"({"surum":)", UpdateCheckStatus::error,
       QStringLiteral("Güncelleme denetlenemedi")},
  };
  // If the allowed port were 8443, the "port 8443" case would carry a valid address and not an
  // error.
  ASSERT_NE(allowedPort, 8443);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveSigned(*primary, c.body);
    // A new service per case, so availableUpdate and the status cannot be left over from the
    // previous case.
    UpdateService fresh(clock_, makeSecureUpdateKeyStore());
    const auto update = runTask(fresh.checkForUpdate(true));
    EXPECT_EQ(fresh.checkStatus(), c.status);
    EXPECT_EQ(fresh.statusMessage(), c.message);
    // Only the updateAvailable outcome returns an update, and availableUpdate must match the
    // returned value in every case, including the empty ones.
    EXPECT_EQ(update.has_value(), c.status == UpdateCheckStatus::updateAvailable);
    EXPECT_EQ(fresh.availableUpdate(), update);
  }
  // Every case, including parse and address errors, got a signed answer from the primary, so none
  // of them may fall through to the fallback.
  EXPECT_EQ(fallback->totalHits(), 0);
  // Both the manifest and its signature must be fetched with no-cache, so a cache cannot serve a
  // stale pair.
  const QByteArray headers = primary->lastRequestHeaders(QStringLiteral("/indir/surum.json")).toLower();
  EXPECT_TRUE(headers.contains("cache-control: no-cache")) << headers.constData();
  EXPECT_TRUE(
      primary->lastRequestHeaders(QStringLiteral("/indir/surum.json.sig")).toLower().contains("no-cache"));
}

TEST_F(UpdateServiceTest, PlatformDecidesWhatIsOfferedAndHow) {
  // Builds a release with the given package sections merged into the fixed fields; kod 6 is always
  // newer than the running build 5.
  const auto release = [](const nlohmann::ordered_json& packages) {
    nlohmann::ordered_json json = {{"surum", "2.0.0"}, {"kod", 6}, {"notlar", {"Yeni"}}};
    json.update(packages);
    return QByteArray::fromStdString(json.dump());
  };
  const auto package = [](const QString& url) {
    return nlohmann::ordered_json{{"url", url.toStdString()}, {"sha256", "ab"}};
  };
  const QString windowsUrl = packageUrl(QStringLiteral("Plivan.zip"));
  const QString linuxUrl = packageUrl(QStringLiteral("plivan.deb"));
  const QString androidUrl = packageUrl(QStringLiteral("plivan.apk"));
  const nlohmann::ordered_json everything = {{"windows", package(windowsUrl)},
                                             {"linux", package(linuxUrl)},
                                             {"android", {{"arm64-v8a", package(androidUrl)}}}};
  const nlohmann::ordered_json withoutLinux = {{"windows", package(windowsUrl)},
                                               {"android", {{"arm64-v8a", package(androidUrl)}}}};
  const nlohmann::ordered_json foreignLinux = {
      {"linux", package(QStringLiteral("https://indir.example.com/plivan.deb"))}};
  using enum UpdatePlatform;
  struct Case {
    const char* name;
    UpdatePlatform platform;
    nlohmann::ordered_json packages;
    UpdateDelivery delivery;
    QString url;
  };
  const Case cases[] = {
      {"windows installs its own package", windows, everything, UpdateDelivery::install, windowsUrl},
      {"android installs the ABI's package", android, everything, UpdateDelivery::install, androidUrl},
      {"linux announces with the linux address", linuxDesktop, everything, UpdateDelivery::announce,
       linuxUrl},
      {"linux never takes the android package", linuxDesktop, withoutLinux, UpdateDelivery::announce, {}},
      {"linux address outside the allow-list is left out",
       linuxDesktop,
       foreignLinux,
       UpdateDelivery::announce,
       {}},
      {"another desktop announces without an address",
       otherDesktop,
       everything,
       UpdateDelivery::announce,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The platform only reaches the service after applyEnvironment copies it into the environment
    // override.
    system = c.platform;
    applyEnvironment();
    serveSigned(*primary, release(c.packages));
    UpdateService fresh(clock_, makeSecureUpdateKeyStore());
    const auto update = runTask(fresh.checkForUpdate(true));
    ASSERT_TRUE(update.has_value()) << fresh.statusMessage().toStdString();
    EXPECT_EQ(fresh.statusMessage().toStdString(), "Yeni sürüm v2.0.0 hazır");
    EXPECT_EQ(update->delivery, c.delivery);
    EXPECT_EQ(update->artifact.url.toStdString(), c.url.toStdString());
    EXPECT_EQ(update->manifest.notlar, QStringList{QStringLiteral("Yeni")});
  }
  // Checks only fetch the manifest and signature; no package address is requested in any case.
  EXPECT_EQ(primary->hits(QStringLiteral("/indir/Plivan.zip")) +
                primary->hits(QStringLiteral("/indir/plivan.deb")) +
                primary->hits(QStringLiteral("/indir/plivan.apk")),
            0)
      << "a check never downloads";
}

TEST_F(UpdateServiceTest, AvailableUpdateCarriesManifestAndArtifact) {
  // Leading spaces on the address still produce an update, so the address is trimmed before the
  // allow-list check.
  serveSigned(*primary, manifest(6, QStringLiteral("  ") + packageUrl()));
  const auto update = runTask(service.checkForUpdate(true));
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->manifest.surum, QStringLiteral("2.0.0"));
  EXPECT_EQ(update->manifest.kod, 6);
  EXPECT_EQ(update->manifest.notlar, (QStringList{QStringLiteral("Hızlı"), QStringLiteral("3")}));
  // Served as "AB", stored as "ab".
  EXPECT_EQ(update->artifact.sha256, QStringLiteral("ab"));
  // A verified, successful check writes the last-check time.
  EXPECT_TRUE(stored(kLastCheck).has_value());
}

TEST_F(UpdateServiceTest, ManifestThatDoesNotVerifyIsNeverParsed) {
  const test::TestSigningKey stranger;
  const QByteArray good = manifest(6, packageUrl());
  QByteArray tampered = good;
  // Turns the first "2.0.0" into "3.0.0" after the signature was made over the original bytes.
  tampered[tampered.indexOf("2.0.0")] = '3';
  struct Case {
    const char* name;
    QByteArray served;
    QString signature;
  };
  const Case cases[] = {
      {"one byte changed after signing", tampered, publisher().signBase64(good)},
      {"signed with another key", good, stranger.signBase64(good)},
      {"signature not base64", good, QStringLiteral("%%%")},
      {"signature too short", good, QString::fromLatin1(QByteArray(63, 'x').toBase64())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Routes are set by hand, because serveSigned would sign whatever is served.
    primary->route(QStringLiteral("/indir/surum.json"), {200, c.served, "application/json", true});
    primary->route(QStringLiteral("/indir/surum.json.sig"), {200, c.signature.toLatin1(), {}, true});
    EXPECT_FALSE(runTask(service.checkForUpdate(true)).has_value());
    EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::error);
    EXPECT_EQ(service.statusMessage(), QStringLiteral("Güvenlik hatası: Sürüm imzası doğrulanamadı!"));
    // Rejection happens before parsing, so the last-check time stays unwritten in every case.
    EXPECT_FALSE(stored(kLastCheck).has_value()) << "nothing is written for an unverified manifest";
  }
}

// R = the identity point, S = 0: the signature a small-order key lets anyone make.
QString forgedSignature() {
  QByteArray signature(64, '\0');
  signature[0] = 1;
  return QString::fromLatin1(signature.toBase64());
}

const QString kNoKey = QStringLiteral("Güncellemeler kapalı: bu derlemede geçerli bir yayıncı anahtarı yok.");

TEST_F(UpdateServiceTest, BuildWithoutAUsableKeyNeverAsksTheServer) {
  struct Case {
    const char* name;
    QString key;
  };
  const Case cases[] = {
      {"all-zero placeholder", QString(64, QLatin1Char('0'))},
      {"identity point", QStringLiteral("01") + QString(62, QLatin1Char('0'))},
      {"point of order two", QStringLiteral("ec") + QString(60, QLatin1Char('f')) + QStringLiteral("7f")},
      {"not on the curve", QStringLiteral("02") + QString(62, QLatin1Char('0'))},
      {"too short", publisher().publicKeyHex().left(62)},
      {"empty", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rerunning SetUp gives new servers with zeroed hit counts and a clean store, and then the key
    // below replaces the publisher key.
    SetUp();
    UpdateEnvironment environment = UpdateEnvironment::current();
    environment.publicKeyHex = c.key;
    overrideUpdateEnvironmentForTesting(environment);
    // Eight manifests, each with the forged signature on both servers, show that the refusal does
    // not depend on what would have been served.
    for (int kod = 6; kod < 14; ++kod) {
      for (auto* server : {primary.get(), fallback.get()}) {
        server->route(QStringLiteral("/indir/surum.json"), {200, manifest(kod, packageUrl()), {}, true});
        server->route(QStringLiteral("/indir/surum.json.sig"), {200, forgedSignature().toLatin1(), {}, true});
      }
      UpdateService fresh(clock_, makeSecureUpdateKeyStore());
      EXPECT_FALSE(runTask(fresh.checkForUpdate(true)).has_value()) << kod;
      EXPECT_EQ(fresh.checkStatus(), UpdateCheckStatus::error);
      EXPECT_EQ(fresh.statusMessage().toStdString(), kNoKey.toStdString());
      EXPECT_FALSE(fresh.availableUpdate().has_value());
    }
    // With an unusable key the check stops before any request, so both servers stay untouched
    // across all eight builds.
    EXPECT_EQ(primary->totalHits() + fallback->totalHits(), 0) << "no request without a usable key";
    EXPECT_FALSE(stored(kLastCheck).has_value());
  }
}

// Whatever key this build carries: either it is a real key, under which the forged signature is
// refused, or it is not, and the check refuses before asking any server.
TEST_F(UpdateServiceTest, BuiltInKeyIsUsableOrTheCheckRefuses) {
  const QString builtInKey = UpdateEnvironment::builtIn().publicKeyHex;
  UpdateEnvironment environment = UpdateEnvironment::current();
  environment.publicKeyHex = builtInKey;
  overrideUpdateEnvironmentForTesting(environment);
  // Asks the verifier directly, so the expected message fits whichever kind of key this build
  // carries.
  const bool usable = UpdateVerifier(builtInKey).hasUsableKey();
  for (int kod = 6; kod < 22; ++kod) {
    primary->route(QStringLiteral("/indir/surum.json"), {200, manifest(kod, packageUrl()), {}, true});
    primary->route(QStringLiteral("/indir/surum.json.sig"), {200, forgedSignature().toLatin1(), {}, true});
    EXPECT_FALSE(runTask(service.checkForUpdate(true)).has_value()) << kod;
    EXPECT_EQ(
        service.statusMessage().toStdString(),
        (usable ? QStringLiteral("Güvenlik hatası: Sürüm imzası doğrulanamadı!") : kNoKey).toStdString());
  }
  // With a usable key the manifest is fetched and then rejected, so zero hits are required only in
  // the other branch.
  if (!usable) {
    EXPECT_EQ(primary->totalHits(), 0);
  }
}

// Only the manifest is routed on both servers, so the signature is requested on both and not found
// on either.
TEST_F(UpdateServiceTest, SignatureMissingOnBothEndpointsReportsManifestStatus) {
  for (auto* server : {primary.get(), fallback.get()}) {
    server->route(QStringLiteral("/indir/surum.json"), {200, manifest(6, packageUrl()), {}, true});
  }
  runTask(service.checkForUpdate(true));
  EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::error);
  // The reported status comes from the manifest response, not from the failed signature request.
  EXPECT_EQ(service.statusMessage(), QStringLiteral("Sunucuya ulaşılamadı (200)"));
  // The fallback is asked for the signature exactly once after the primary fails.
  EXPECT_EQ(fallback->hits(QStringLiteral("/indir/surum.json.sig")), 1);
}

TEST_F(UpdateServiceTest, NoAnswerFromAnyEndpoint) {
  // A throwaway server provides a port that is then closed, so connecting to both endpoints fails.
  primary = std::make_unique<TestHttpsServer>(tls());
  const QString closed = primary->baseUrl();
  primary.reset();  // the port is now closed
  UpdateEnvironment environment = UpdateEnvironment::current();
  environment.primaryEndpoint = closed;
  environment.fallbackEndpoint = closed;
  overrideUpdateEnvironmentForTesting(environment);
  runTask(service.checkForUpdate(true));
  EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::error);
  EXPECT_EQ(service.statusMessage(), QStringLiteral("Güncelleme sunucusuna ulaşılamadı."));
}

TEST_F(UpdateServiceTest, SilentPrimaryTimesOutAndFallbackAnswers) {
  // A silent primary accepts but never answers; the timeout is cut from the default 5000 ms so the
  // test waits 1.5 s for it.
  primary = std::make_unique<TestHttpsServer>(tls(), /*silent=*/true);
  timeout = std::chrono::milliseconds{1500};
  // The artifact address below is on the fallback's port, so the allow-list must follow it;
  // applyEnvironment also points the endpoints at the new primary.
  allowedPort = fallback->port();
  applyEnvironment();
  serveSigned(*fallback, manifest(6, fallback->baseUrl() + QStringLiteral("/indir/paket.zip"), "2.1.0"));
  const auto update = runTask(service.checkForUpdate(true));
  ASSERT_TRUE(update.has_value()) << service.statusMessage().toStdString();
  EXPECT_EQ(update->manifest.surum, QStringLiteral("2.1.0"));
}

TEST_F(UpdateServiceTest, RunningBuildAboveThousandComparesByLastThreeDigits) {
  // Running build "2007" is read as 7: manifest 7 is then up to date, and manifest 8 is newer.
  platform = PlatformVersion{QStringLiteral("3.0.0"), QStringLiteral("2007")};
  applyEnvironment();
  serveSigned(*primary, manifest(7, packageUrl()));
  EXPECT_FALSE(runTask(service.checkForUpdate(true)).has_value());
  EXPECT_EQ(service.currentBuild(), 7);
  EXPECT_EQ(service.statusMessage(), QStringLiteral("Uygulama güncel (v3.0.0)"));
  serveSigned(*primary, manifest(8, packageUrl()));
  EXPECT_TRUE(runTask(service.checkForUpdate(true)).has_value());
}

TEST_F(UpdateServiceTest, InitializeKeepsDefaultsWhenPlatformCannotTell) {
  // The platform-version callback now returns an empty optional, so initialize leaves the service
  // uninitialized at version "1.0.0", build 1.
  platform.reset();
  applyEnvironment();
  runTask(service.initialize());
  EXPECT_FALSE(service.isInitialized());
  EXPECT_EQ(service.currentVersion(), QStringLiteral("1.0.0"));
  EXPECT_EQ(service.currentBuild(), 1);
}

TEST_F(UpdateServiceTest, AutomaticCheckSkipRules) {
  struct Case {
    const char* name;
    QString key;
    QString value;
    bool checks;
  };
  // Every timestamp is relative to this one reading of the test clock; the 23- and 25-hour cases
  // place the skip window between them.
  const auto now = clock_.currentDateTime();
  const Case cases[] = {
      {"nothing stored", {}, {}, true},
      {"auto-check off", kAutoCheck, QStringLiteral("0"), false},
      {"auto-check true", kAutoCheck, QStringLiteral("true"), true},
      {"snoozed until tomorrow", kSnooze, now.addDays(1).toString(Qt::ISODateWithMs), false},
      {"snooze over", kSnooze, now.addSecs(-60).toString(Qt::ISODateWithMs), true},
      {"snooze unreadable", kSnooze, QStringLiteral("yarın"), true},
      {"checked 23 hours ago", kLastCheck, now.addSecs(-23 * 3600).toString(Qt::ISODateWithMs), false},
      {"checked 23 hours ago, microseconds", kLastCheck,
       now.addSecs(-23 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("123"),
       false},
      {"checked 25 hours ago", kLastCheck, now.addSecs(-25 * 3600).toString(Qt::ISODateWithMs), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // fresh servers and a clean store per case
    // kod 5 equals the running build, so a check that runs ends upToDate.
    serveSigned(*primary, manifest(5, packageUrl()));
    // "nothing stored" writes no key at all.
    if (!c.key.isEmpty()) runTask(store.writeKey(c.key, c.value));
    UpdateService fresh(clock_, makeSecureUpdateKeyStore());
    runTask(fresh.checkForUpdate(false));
    EXPECT_EQ(primary->totalHits() > 0, c.checks);
    // A skipped automatic check never leaves idle and sends no request.
    EXPECT_EQ(fresh.checkStatus(), c.checks ? UpdateCheckStatus::upToDate : UpdateCheckStatus::idle);
    runTask(fresh.checkForUpdate(true));  // "Şimdi Denetle" always checks
    EXPECT_EQ(fresh.checkStatus(), UpdateCheckStatus::upToDate);
  }
}

TEST_F(UpdateServiceTest, AvailableUpdateLifecycleAndNotifications) {
  int updateSignals = 0;
  int statusSignals = 0;
  QObject::connect(&service, &UpdateService::availableUpdateChanged, [&] { ++updateSignals; });
  QObject::connect(&service, &UpdateService::checkStatusChanged, [&] { ++statusSignals; });

  serveSigned(*primary, manifest(6, packageUrl()));
  ASSERT_TRUE(runTask(service.checkForUpdate(true)).has_value());
  EXPECT_EQ(updateSignals, 1);
  EXPECT_EQ(statusSignals, 2);  // checking, updateAvailable

  // A missing signature makes the next check fail, which must not drop the update already found.
  primary->route(QStringLiteral("/indir/surum.json.sig"), {404, {}, {}, true});
  runTask(service.checkForUpdate(true));
  EXPECT_TRUE(service.availableUpdate().has_value()) << "a failed check keeps the update";

  // Snoozing clears the update and raises the second availableUpdateChanged.
  runTask(service.snoozeUpdate());
  EXPECT_FALSE(service.availableUpdate().has_value());
  EXPECT_TRUE(runTask(service.isSnoozed()));
  EXPECT_EQ(updateSignals, 2);

  serveSigned(*primary, manifest(6, packageUrl()));
  ASSERT_TRUE(runTask(service.checkForUpdate(true)).has_value());
  // A manifest no newer than the running build clears the earlier update.
  serveSigned(*primary, manifest(5, packageUrl()));
  runTask(service.checkForUpdate(true));
  EXPECT_FALSE(service.availableUpdate().has_value()) << "a current build clears the banner";
  // statusMessage is also readable as a Qt property, with the same value.
  EXPECT_EQ(service.property("statusMessage").toString(), service.statusMessage());
}

TEST_F(UpdateServiceTest, AutoCheckSettingIsStoredAsOneOrZero) {
  // SetUp deleted the key, so an absent setting counts as enabled.
  EXPECT_TRUE(runTask(service.isAutoCheckEnabled()));
  runTask(service.setAutoCheckEnabled(false));
  EXPECT_EQ(stored(kAutoCheck), QStringLiteral("0"));
  EXPECT_FALSE(runTask(service.isAutoCheckEnabled()));
  runTask(service.setAutoCheckEnabled(true));
  EXPECT_EQ(stored(kAutoCheck), QStringLiteral("1"));
  EXPECT_TRUE(runTask(service.isAutoCheckEnabled()));
}

}  // namespace
}  // namespace plivan
