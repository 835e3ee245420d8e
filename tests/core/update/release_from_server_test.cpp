// A release made by plivan-server's keygen and release commands, served over HTTPS on loopback
// as the workshop's own server, is found, verified and downloaded by the program's update check.
#include "test_https_server.h"

#include "base/network/service_endpoints.h"
#include "core/update/update_downloader.h"
#include "core/update/update_environment.h"
#include "core/update/update_key_store.h"
#include "core/update/update_service.h"
#include "server/release/release_commands.h"
#include "support/run_task.h"
#include "support/test_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace plivan {
namespace {

using test::TestHttpsServer;
using test::TestResponse;

// Returns an empty array when the file cannot be opened, so a missing output file shows up as a
// failed comparison rather than an exception.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a new temporary folder, signing key, package and loopback HTTPS server. The
// update environment is pointed at that server in SetUp and cleared in TearDown, so later tests
// see the default environment again.
class ReleaseFromServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    ownServer = std::make_unique<TestHttpsServer>(tls());
    // The public key printed by keygen becomes environment.publicKeyHex below, so the update check
    // verifies signatures against exactly this key.
    publicKey = keygen(QStringLiteral("yayinci.pem"));
    ASSERT_EQ(publicKey.size(), 64);
    package = QByteArray(300'000, '\0');
    // Byte i is (i * 7919) % 251; for example, i = 1 gives 138. The package therefore has varied
    // content, and flipping one byte changes its digest.
    for (qsizetype i = 0; i < package.size(); ++i) package[i] = static_cast<char>((i * 7919) % 251);
    // This is the file name that release() passes as --package.
    QFile file(temp.filePath(QStringLiteral("Plivan-1.5.0-windows.zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(package);
    file.close();

    const ServiceEndpoints own = ServiceEndpoints::ownServerAt(ownServer->baseUrl());
    // Checks that the endpoints derived from the base URL really lead to this server's port.
    ASSERT_TRUE(own.primary.contains(QString::number(ownServer->port())));
    UpdateEnvironment environment = UpdateEnvironment::forServiceEndpoints(own);
    environment.publicKeyHex = publicKey;
    environment.platform = UpdatePlatform::windows;
    // The self-signed test certificate is added as a CA, so the TLS handshake with the loopback
    // server succeeds.
    environment.extraCaCertificates = {tls().certificate};
    // The installed version 1.4.0 with code 5 is below the released 1.5.0 with code 6, so the
    // check reports an update.
    environment.platformVersion = [] {
      return std::optional<PlatformVersion>(PlatformVersion{QStringLiteral("1.4.0"), QStringLiteral("5")});
    };
    overrideUpdateEnvironmentForTesting(environment);
  }
  void TearDown() override { overrideUpdateEnvironmentForTesting(std::nullopt); }

  static const test::TestTlsIdentity& tls() {
    // The static local is generated on first call and shared by every test in the process, so the
    // server and the environment trust the same certificate.
    static const test::TestTlsIdentity identity = test::TestTlsIdentity::generate();
    return identity;
  }

  // keygen into the temporary folder; the public key it printed.
  QString keygen(const QString& name) {
    std::ostringstream out;
    std::ostringstream err;
    // EXPECT rather than ASSERT, because this function returns a value. On failure the test
    // carries on with whatever was printed, and the error output is shown.
    EXPECT_EQ(server::runKeygenCommand({"--out", temp.filePath(name).toStdString()}, out, err), 0)
        << err.str();
    // trimmed() strips the trailing newline from the printed key.
    return QString::fromStdString(out.str()).trimmed();
  }

  void release(const QString& keyName) {
    std::ostringstream out;
    std::ostringstream err;
    // The package is signed with the given key file, and the manifest, signature and package go
    // into outDir. Version 1.5.0 with code 6 has the own server's base URL as its download base.
    const std::vector<std::string> args = {
        "--key",      temp.filePath(keyName).toStdString(),
        "--package",  temp.filePath(QStringLiteral("Plivan-1.5.0-windows.zip")).toStdString(),
        "--version",  "1.5.0",
        "--code",     "6",
        "--platform", "windows",
        "--out",      outDir().toStdString(),
        "--url",      ownServer->baseUrl().toStdString(),
        "--note",     "Özel sunucudan güncelleme"};
    // A failed ASSERT here returns only from release(), not from the calling test.
    ASSERT_EQ(server::runReleaseCommand(args, out, err), 0) << err.str();
  }

  QString outDir() const { return temp.filePath(QStringLiteral("indir")); }

  // Serves the output folder under /indir/, as plivan-server does.
  void serveOutput() {
    // Every file in the output folder is served, with a content type chosen by extension: .sig as
    // text, .json as JSON, anything else as zip.
    for (const QString& name : QDir(outDir()).entryList(QDir::Files)) {
      const QByteArray type = name.endsWith(QLatin1String(".sig"))    ? "text/plain; charset=utf-8"
                              : name.endsWith(QLatin1String(".json")) ? "application/json"
                                                                      : "application/zip";
      // Each body is read from disk now, so a later call to route for the same path (as in the
      // manifest-edit case) is what changes what gets served.
      ownServer->route(QStringLiteral("/indir/") + name,
                       TestResponse{200, readAll(QDir(outDir()).filePath(name)), type, true});
    }
  }

  std::optional<UpdateInfo> check() { return test::runTask(service.checkForUpdate(true)); }

  QTemporaryDir temp;
  std::unique_ptr<TestHttpsServer> ownServer;
  QString publicKey;
  QByteArray package;
  test::TestClock clock;
  // The service is declared after clock, so the clock it takes by reference already exists when
  // the service is constructed.
  UpdateService service{clock, makeSecureUpdateKeyStore()};
};

TEST_F(ReleaseFromServerTest, TheProgramFindsVerifiesAndDownloadsTheRelease) {
  release(QStringLiteral("yayinci.pem"));
  serveOutput();
  const auto info = check();
  ASSERT_TRUE(info.has_value()) << service.statusMessage().toStdString();
  EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::updateAvailable);
  EXPECT_EQ(service.statusMessage(), QStringLiteral("Yeni sürüm v1.5.0 hazır"));
  EXPECT_EQ(info->manifest.notlar, QStringList{QStringLiteral("Özel sunucudan güncelleme")});
  // The artifact URL is the --url base plus /indir/ plus the package name, the same path
  // serveOutput routes.
  EXPECT_EQ(info->artifact.url, ownServer->baseUrl() + QStringLiteral("/indir/Plivan-1.5.0-windows.zip"));

  const QString target = temp.filePath(QStringLiteral("indirilen/update.zip"));
  UpdateDownloader downloader;
  // The download is checked against the sha256 taken from the signed manifest.
  const QString path = test::runTask(
      downloader.downloadWithVerification(target, info->artifact.sha256, nullptr, info->artifact.url));
  // The returned path holds bytes identical to the package that was released.
  EXPECT_EQ(readAll(path), package);
}

TEST_F(ReleaseFromServerTest, WhatTheReleaseDidNotSignIsRefused) {
  struct Case {
    const char* label;
    const char* signer;       // the key file the release is made with
    QByteArray manifestEdit;  // replaced in the served manifest ("" keeps it)
    QByteArray manifestReplace;
    QString message;
  };
  // The first case signs with a key other than the configured one. The second signs with the right
  // key, then serves a manifest whose "kod" changed from 6 to 7 after signing. Both must end in
  // the same signature error.
  const Case cases[] = {
      {"another publisher's key",
       "baska.pem",
       {},
       {},
       QStringLiteral("Güvenlik hatası: Sürüm imzası doğrulanamadı!")},
      {"manifest changed after signing", "yayinci.pem", "\"kod\": 6", "\"kod\": 7",
       QStringLiteral("Güvenlik hatası: Sürüm imzası doğrulanamadı!")},
  };
  // Creates the second key file; the public key it prints is discarded, so nothing trusts it.
  keygen(QStringLiteral("baska.pem"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clearing the output folder per case keeps the previous case's files from being served.
    QDir(outDir()).removeRecursively();
    release(QString::fromLatin1(c.signer));
    serveOutput();
    if (!c.manifestEdit.isEmpty()) {
      QByteArray manifest = readAll(QDir(outDir()).filePath(QStringLiteral("surum.json")));
      // Asserting the text is present makes sure the replacement really alters the served
      // manifest.
      ASSERT_TRUE(manifest.contains(c.manifestEdit));
      manifest.replace(c.manifestEdit, c.manifestReplace);
      ownServer->route(QStringLiteral("/indir/surum.json"),
                       TestResponse{200, manifest, "application/json", true});
    }
    EXPECT_FALSE(check().has_value());
    EXPECT_EQ(service.checkStatus(), UpdateCheckStatus::error);
    EXPECT_EQ(service.statusMessage(), c.message);
  }
}

TEST_F(ReleaseFromServerTest, APackageSwappedOnTheServerFailsItsDigest) {
  release(QStringLiteral("yayinci.pem"));
  serveOutput();
  QByteArray swapped = package;
  // Flips the lowest bit of one byte, so the served package differs by a single bit from the one
  // whose digest the manifest carries.
  swapped[1000] = static_cast<char>(swapped[1000] ^ 1);
  ownServer->route(QStringLiteral("/indir/Plivan-1.5.0-windows.zip"),
                   TestResponse{200, swapped, "application/zip", true});
  const auto info = check();
  // The check still succeeds, because the manifest and its signature are untouched; only the
  // download can catch the swap.
  ASSERT_TRUE(info.has_value());
  const QString target = temp.filePath(QStringLiteral("indirilen/update.zip"));
  UpdateDownloader downloader;
  try {
    test::runTask(
        downloader.downloadWithVerification(target, info->artifact.sha256, nullptr, info->artifact.url));
    ADD_FAILURE() << "a swapped package was accepted";
  } catch (const std::exception& e) {
    // The refusal must come as an exception whose message names SHA-256.
    EXPECT_NE(std::string(e.what()).find("SHA-256"), std::string::npos) << e.what();
  }
  // A failed verification must leave no file at the target.
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
}  // namespace plivan
