/*
 * Unit tests for manifest parsing, choosing a package per platform, build code normalizing, and
 * UpdateVerifier's signature, key, address and file digest checks. TestSigningKey signs the
 * manifests, and libsodium's point addition builds a key of mixed order. The address test replaces
 * the update environment and resets it at the end, so the other tests see the default.
 */
#include "test_crypto.h"

#include "base/errors.h"
#include "core/update/surum_manifest.h"
#include "core/update/update_environment.h"
#include "core/update/update_service.h"
#include "core/update/update_verifier.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

namespace plivan {
namespace {

// Empty objects and nulls give the defaults "1.0.0" and 0. A fractional kod is truncated toward
// zero, so 41.9 gives 41 and -3.7 gives -3. Notes that are not strings become text, and an object
// becomes compact JSON. A digest is trimmed and lower-cased. Wrong kinds for notlar or windows are
// ignored, and Android entries are kept, in order, only when they are objects.
TEST(SurumManifestTest, ReadsEveryFieldWithItsDefaults) {
  struct Case {
    const char* json;
    QString surum;
    qint64 kod;
    QStringList notes;
    QString windowsUrl;
    QString windowsSha;
    std::vector<QString> abis;
  };
  const Case cases[] = {
      {R"({})", QStringLiteral("1.0.0"), 0, {}, {}, {}, {}},
      {R"({"surum":null,"kod":null,"notlar":null,"windows":null,"android":null})",
       QStringLiteral("1.0.0"),
       0,
       {},
       {},
       {},
       {}},
      {R"({"surum":"2.3.1","kod":41.9,"notlar":["Yeni",2,true,{"a":1}],
           "windows":{"url":"https://x/p.zip","sha256":"  ABCdef \n","boyut":12}})",
       QStringLiteral("2.3.1"),
       41,
       {QStringLiteral("Yeni"), QStringLiteral("2"), QStringLiteral("true"), QStringLiteral("{\"a\":1}")},
       QStringLiteral("https://x/p.zip"),
       QStringLiteral("abcdef"),
       {}},
      {R"({"kod":-3.7,"notlar":"tek","windows":"yok","android":{"x86_64":{"url":"u"},"armeabi":5,"arm64-v8a":{}}})",
       QStringLiteral("1.0.0"),
       -3,
       {},
       {},
       {},
       {QStringLiteral("x86_64"), QStringLiteral("arm64-v8a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const SurumManifest manifest = SurumManifest::fromBytes(QByteArray(c.json));
    EXPECT_EQ(manifest.surum, c.surum);
    EXPECT_EQ(manifest.kod, c.kod);
    EXPECT_EQ(manifest.notlar, c.notes);
    EXPECT_EQ(manifest.windows.url, c.windowsUrl);
    EXPECT_EQ(manifest.windows.sha256, c.windowsSha);
    std::vector<QString> abis;
    for (const auto& entry : manifest.android) abis.push_back(entry.first);
    EXPECT_EQ(abis, c.abis);
  }
}

// Unlike notlar, a wrong kind for surum, kod or an entry's fields is refused, as are an empty
// input, a top level that is not an object, truncated JSON and a kod too large to hold.
TEST(SurumManifestTest, MalformedOrWrongKindsAreRefused) {
  for (const char* json :
       {"", "[1]", "\"metin\"", "{\"surum\":", R"({"surum":2})", R"({"kod":"5"})", R"({"kod":true})",
        R"({"kod":1e300})", R"({"windows":{"url":5}})", R"({"windows":{"sha256":[]}})", R"({"android":[1]})",
        R"({"android":{"x":{"url":{}}}})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(SurumManifest::fromBytes(QByteArray(json)), FormatError);
  }
}

// A linux entry that is missing, null or not an object leaves an empty package; only a url of the
// wrong kind is refused.
TEST(SurumManifestTest, OptionalLinuxPackage) {
  struct Case {
    const char* json;
    QString url;
    QString sha256;
  };
  const Case cases[] = {
      {R"({"windows":{"url":"w"}})", {}, {}},
      {R"({"linux":null})", {}, {}},
      {R"({"linux":"yok"})", {}, {}},
      {R"({"linux":{"url":"https://x/plivan.deb","sha256":" CD ","boyut":9}})",
       QStringLiteral("https://x/plivan.deb"), QStringLiteral("cd")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const SurumManifest manifest = SurumManifest::fromBytes(QByteArray(c.json));
    EXPECT_EQ(manifest.linuxArtifact.url.toStdString(), c.url.toStdString());
    EXPECT_EQ(manifest.linuxArtifact.sha256.toStdString(), c.sha256.toStdString());
  }
  EXPECT_THROW(SurumManifest::fromBytes(R"({"linux":{"url":5}})"), FormatError);
}

// Windows always gets a package, even one with an empty url. Android picks its own ABI, falls back
// to arm64-v8a for an unknown ABI, or takes the only entry there is. Linux needs an entry with an
// address, and other desktops never get a package.
TEST(SurumManifestTest, ArtifactChoicePerPlatform) {
  const SurumManifest manifest = SurumManifest::fromBytes(
      R"({"windows":{"url":"w"},"linux":{"url":"l"},)"
      R"("android":{"armeabi-v7a":{"url":"v7"},"arm64-v8a":{"url":"v8"},"x86_64":{"url":"x"}}})");
  const SurumManifest onlyOne = SurumManifest::fromBytes(R"({"android":{"x86":{"url":"x86"}}})");
  const SurumManifest linuxWithoutAddress =
      SurumManifest::fromBytes(R"({"linux":{"sha256":"ab"},"android":{"x86_64":{"url":"x"}}})");
  const SurumManifest none = SurumManifest::fromBytes(R"({})");
  using enum UpdatePlatform;
  struct Case {
    const char* name;
    const SurumManifest* manifest;
    UpdatePlatform platform;
    const char* abi;
    std::optional<QString> url;
  };
  const Case cases[] = {
      {"windows", &manifest, windows, "x86_64", QStringLiteral("w")},
      {"windows, no package", &none, windows, "x86_64", QString()},
      {"android, own ABI", &manifest, android, "x86_64", QStringLiteral("x")},
      {"android, unknown ABI", &manifest, android, "mips", QStringLiteral("v8")},
      {"android, only entry", &onlyOne, android, "arm64-v8a", QStringLiteral("x86")},
      {"android, none", &none, android, "x86_64", std::nullopt},
      {"linux", &manifest, linuxDesktop, "x86_64", QStringLiteral("l")},
      {"linux, only android packages", &onlyOne, linuxDesktop, "x86", std::nullopt},
      {"linux entry without address", &linuxWithoutAddress, linuxDesktop, "x86_64", std::nullopt},
      {"other desktop", &manifest, otherDesktop, "arm64-v8a", std::nullopt},
      {"other desktop, only android packages", &onlyOne, otherDesktop, "x86", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto artifact = UpdateService::chooseArtifact(*c.manifest, c.platform, QString::fromLatin1(c.abi));
    ASSERT_EQ(artifact.has_value(), c.url.has_value());
    if (artifact) {
      EXPECT_EQ(artifact->url.toStdString(), c.url->toStdString());
    }
  }
}

// 1000 becomes 0, 1003 becomes 3 and 2007 becomes 7, while codes below 1000 stay as they are.
TEST(BuildCodeTest, AboveThousandKeepsLastThreeDigits) {
  const std::pair<qint64, qint64> cases[] = {{5, 5}, {999, 999}, {1000, 0}, {1003, 3}, {2007, 7}};
  for (const auto& [build, expected] : cases) EXPECT_EQ(UpdateService::normalizedBuildCode(build), expected);
}

// White space in the signature or inside the key, and an upper-case key, are all accepted. One
// extra byte in the message, a 62-digit key, or a key of all zeros makes the check fail.
TEST(UpdateVerifierTest, SignatureOverExactBytes) {
  const test::TestSigningKey publisher;
  const QByteArray manifest = R"({"surum":"2.0.0","kod":6})";
  const QString signature = publisher.signBase64(manifest);
  QString spacedKey = publisher.publicKeyHex();
  spacedKey.insert(32, QStringLiteral(" \n\t"));
  struct Case {
    const char* name;
    QString key;
    QByteArray bytes;
    QString signature;
    bool valid;
  };
  const Case cases[] = {
      {"valid", publisher.publicKeyHex(), manifest, signature, true},
      {"surrounding white space", publisher.publicKeyHex(), manifest,
       QStringLiteral(" \r\n") + signature + QStringLiteral("\n"), true},
      {"white space inside the key", spacedKey, manifest, signature, true},
      {"upper-case key", publisher.publicKeyHex().toUpper(), manifest, signature, true},
      {"trailing newline in the bytes", publisher.publicKeyHex(), manifest + "\n", signature, false},
      {"not base64", publisher.publicKeyHex(), manifest, QStringLiteral("@@@@"), false},
      {"empty", publisher.publicKeyHex(), manifest, QString(), false},
      {"short key", publisher.publicKeyHex().left(62), manifest, signature, false},
      {"all-zero placeholder key", QString(64, QLatin1Char('0')), manifest, signature, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateVerifier(c.key).verifyManifestSignature(c.bytes, c.signature), c.valid);
  }
}

// R = the identity point, S = 0. Under a small-order key it satisfies the unbatched verification
// equation whenever the challenge hash is a multiple of the key's order: about one manifest in four
// for the all-zero key.
QString forgedSignature() {
  QByteArray signature(64, '\0');
  signature[0] = 1;
  return QString::fromLatin1(signature.toBase64());
}

// %1 appears three times and %2 is 64 zeros. Each kod gives different bytes, and so a different
// challenge hash.
QByteArray forgedManifest(int kod) {
  return QStringLiteral(R"({"surum":"9.%1.0","kod":%1,"windows":{"url":"https://indir.example/p%1.zip",)"
                        R"("sha256":"%2"}})")
      .arg(kod)
      .arg(QString(64, QLatin1Char('0')))
      .toUtf8();
}

TEST(UpdateVerifierTest, AllZeroKeyRefusesTheForgedSignatureOverEveryManifest) {
  const UpdateVerifier verifier(QString(64, QLatin1Char('0')));
  QStringList accepted;
  // Tries 64 different manifests and gathers every kod that gets through, so a failure names all
  // of them at once.
  for (int kod = 1; kod <= 64; ++kod) {
    if (verifier.verifyManifestSignature(forgedManifest(kod), forgedSignature()))
      accepted << QString::number(kod);
  }
  EXPECT_TRUE(accepted.isEmpty()) << "forged manifests accepted: " << accepted.join(u',').toStdString();
}

// Keys that are not a canonical point of the prime-order group switch updates off: under such a
// key (small or mixed order) signatures can be forged without the publisher's secret.
TEST(UpdateVerifierTest, OnlyAPrimeOrderKeyIsUsable) {
  // sodium_init returns 0 or 1 on success and -1 on failure.
  ASSERT_GE(sodium_init(), 0);
  const test::TestSigningKey publisher;
  const QString orderEight =
      QStringLiteral("26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05");
  // The publisher's key plus a point of order eight: on the curve, but not in the prime-order group.
  const QByteArray publisherBytes = QByteArray::fromHex(publisher.publicKeyHex().toLatin1());
  const QByteArray torsionBytes = QByteArray::fromHex(orderEight.toLatin1());
  unsigned char mixed[crypto_core_ed25519_BYTES];
  // Returns 0 only when both inputs are valid point encodings, so the mixed key is a point on the
  // curve.
  ASSERT_EQ(crypto_core_ed25519_add(mixed, reinterpret_cast<const unsigned char*>(publisherBytes.constData()),
                                    reinterpret_cast<const unsigned char*>(torsionBytes.constData())),
            0);
  const QString mixedHex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mixed), 32).toHex());
  struct Case {
    const char* name;
    QString key;
    bool usable;
  };
  const Case cases[] = {
      {"the publisher's key", publisher.publicKeyHex(), true},
      {"the base point", QStringLiteral("58") + QString(62, QLatin1Char('6')), true},
      {"all-zero placeholder", QString(64, QLatin1Char('0')), false},
      {"identity", QStringLiteral("01") + QString(62, QLatin1Char('0')), false},
      {"order two", QStringLiteral("ec") + QString(60, QLatin1Char('f')) + QStringLiteral("7f"), false},
      {"order eight", orderEight, false},
      {"identity written with y = p + 1",
       QStringLiteral("ee") + QString(60, QLatin1Char('f')) + QStringLiteral("7f"), false},
      {"y = 2 is not on the curve", QStringLiteral("02") + QString(62, QLatin1Char('0')), false},
      {"mixed order", mixedHex, false},
      {"empty", QString(), false},
  };
  // Under every key the forged signature must be refused. The closing check shows that a real
  // signature still verifies under the publisher's key.
  const QByteArray manifest = R"({"surum":"2.0.0","kod":6})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UpdateVerifier verifier(c.key);
    EXPECT_EQ(verifier.hasUsableKey(), c.usable);
    EXPECT_FALSE(verifier.verifyManifestSignature(manifest, forgedSignature()));
  }
  EXPECT_TRUE(UpdateVerifier(publisher.publicKeyHex())
                  .verifyManifestSignature(manifest, publisher.signBase64(manifest)));
}

// Scheme and host match regardless of case, surrounding white space is trimmed, and an explicit
// 443 is accepted. Other schemes and ports, a longer host, the host in the path or in the user
// part, an empty address, a missing host and an out-of-range port are refused. The static check
// and the instance check must agree on every case.
TEST(UpdateVerifierTest, AllowListOfDownloadAddresses) {
  UpdateEnvironment environment = UpdateEnvironment::builtIn();
  environment.primaryEndpoint = QStringLiteral("https://api.plivan.example");
  environment.fallbackEndpoint = QStringLiteral("https://yedek.plivan.example");
  overrideUpdateEnvironmentForTesting(environment);
  const std::pair<const char*, bool> cases[] = {
      {"https://api.plivan.example/indir/p.zip?v=2", true},
      {"  https://YEDEK.plivan.example:443/p.zip  ", true},
      {"HTTPS://api.plivan.example/p.zip", true},
      {"http://api.plivan.example/p.zip", false},
      {"https://api.plivan.example:8443/p.zip", false},
      {"https://api.plivan.example.evil.example/p.zip", false},
      {"https://evil.example/api.plivan.example/p.zip", false},
      {"https://api.plivan.example@evil.example/p.zip", false},
      {"ftp://api.plivan.example/p.zip", false},
      {"", false},
      {"https://", false},
      {"https://api.plivan.example:99999/p.zip", false},
  };
  for (const auto& [address, allowed] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(UpdateVerifier::isOfficialUpdateUrl(QString::fromUtf8(address)), allowed);
    EXPECT_EQ(UpdateVerifier(QString()).isAllowedUrl(QString::fromUtf8(address)), allowed);
  }
  // The override is removed so later tests see the built-in environment again.
  overrideUpdateEnvironmentForTesting(std::nullopt);
}

TEST(UpdateVerifierTest, FileDigestComparison) {
  QTemporaryDir temp;
  const QString path = temp.filePath(QStringLiteral("paket.zip"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abc");
  file.close();
  // The SHA-256 of the three bytes "abc" written above.
  const QString digest = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Padding and upper case still match. An empty digest, a 63-digit prefix, or a single changed
  // first digit does not.
  const std::pair<QString, bool> cases[] = {
      {digest, true},
      {QStringLiteral(" \t") + digest.toUpper() + QStringLiteral("\n"), true},
      {QString(), false},
      {digest.left(63), false},
      {QStringLiteral("ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"), false},
  };
  for (const auto& [expected, matches] : cases) {
    SCOPED_TRACE(expected.toStdString());
    EXPECT_EQ(UpdateVerifier::verifyFile(path, expected), matches);
    EXPECT_EQ(UpdateVerifier(QString()).verifyFileSha256(path, expected), matches);
  }
  // A missing file never matches, even against a well-formed digest.
  EXPECT_FALSE(UpdateVerifier::verifyFile(temp.filePath(QStringLiteral("yok.zip")), digest));
}

}  // namespace
}  // namespace plivan
