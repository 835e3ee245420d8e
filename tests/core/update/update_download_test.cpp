/*
 * Tests package downloads and the accepted-update path against local servers. UpdateDownloadTest
 * drives UpdateDownloader against the fixture's primary HTTPS server and checks the written file,
 * the progress reports and the error messages. PackageDownloadTest puts a TLS relay in front of a
 * scripted plain server, so stalls, short bodies, redirects and trickled bodies reach the
 * downloader over https, with a lowered size cap and stall limit. UpdateManagerTest runs
 * startUpdate end to end with TMPDIR pointed at the fixture's temporary folder, so the work
 * folder, its permissions, the unpacked files and the script can be inspected.
 */
#include "support/loopback_http.h"
#include "support/run_task.h"
#include "test_zip.h"
#include "update_test_fixture.h"

#include "base/errors.h"
#include "core/update/update_downloader.h"
#include "core/update/update_errors.h"
#include "core/update/update_manager.h"
#include "core/update/update_verifier.h"
#include "core/update/windows_installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace plivan {
namespace {

// Lower-case hex, the same form a manifest carries; tests that need another spelling change it
// themselves.
QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Byte i is (7i + i/251) mod 256. For example i = 1 gives 7, and i = 251 gives (1757 + 1) mod 256
// = 222. The i/251 term keeps the bytes from repeating every 256 positions, so a misplaced chunk
// changes the digest.
QByteArray payload(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// One call of the downloader's progress callback.
struct Progress {
  double fraction;
  qint64 received;
  qint64 total;
};

class UpdateDownloadTest : public test::UpdateServerFixture {
 protected:
  QString url(const char* path) const { return primary->baseUrl() + QString::fromLatin1(path); }
  QString target() const { return temp.filePath(QStringLiteral("indirme/alt/update.zip")); }

  // runTask runs the download coroutine until it finishes and returns the path it gives back, or
  // rethrows its exception. Progress is recorded only when a vector is passed.
  QString download(const QString& expected, const QString& address,
                   std::vector<Progress>* progress = nullptr) {
    return test::runTask(downloader.downloadWithVerification(
        target(), expected,
        [progress](double fraction, qint64 received, qint64 total) {
          if (progress) progress->push_back({fraction, received, total});
        },
        address));
  }

  // Returns the message of an exception of type Error. An exception of any other type escapes and
  // fails the test. When nothing is thrown, the text "no failure" makes the caller's comparison
  // show the difference.
  template <typename Error>
  QString failure(const QString& expected, const QString& address) {
    try {
      download(expected, address);
    } catch (const Error& e) {
      return e.message();
    }
    return QStringLiteral("no failure");
  }

  UpdateDownloader downloader;
};

// A 3 ms chunk delay spreads the 300 KiB body over 19 writes, so more than one progress report
// arrives. Without a declared length, no report is expected at all.
TEST_F(UpdateDownloadTest, StreamsToFileWithProgressOnlyForKnownLength) {
  const QByteArray body = payload(300 * 1024);
  for (const bool withLength : {true, false}) {
    SCOPED_TRACE(withLength ? "with content length" : "without content length");
    primary->route(QStringLiteral("/indir/paket.zip"), {200, body, "application/zip", withLength, 3});
    std::vector<Progress> progress;
    EXPECT_EQ(download(sha256Hex(body), url("/indir/paket.zip"), &progress), target());
    EXPECT_EQ(QFileInfo(target()).size(), body.size());
    EXPECT_TRUE(UpdateVerifier::verifyFile(target(), sha256Hex(body)));
    if (withLength) {
      ASSERT_GT(progress.size(), 1u);
      // Every report must carry strictly more bytes than the one before.
      for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].received, progress[i - 1].received);
      EXPECT_DOUBLE_EQ(progress.back().fraction, 1.0);
      EXPECT_EQ(progress.back().received, body.size());
      EXPECT_EQ(progress.back().total, body.size());
    } else {
      EXPECT_TRUE(progress.empty());
    }
  }
}

TEST_F(UpdateDownloadTest, DigestWrittenInUpperCaseWithSpacesMatches) {
  const QByteArray body = payload(1000);
  primary->route(QStringLiteral("/p.zip"), {200, body, {}, true});
  // The expected digest is upper-case and wrapped in spaces and a newline, and must still match.
  EXPECT_EQ(download(QStringLiteral("  ") + sha256Hex(body).toUpper() + QStringLiteral(" \n"), url("/p.zip")),
            target());
}

// Each case first plants a stale file at the target path, so the check proves the downloader also
// removes a file it did not write.
TEST_F(UpdateDownloadTest, FailuresLeaveNoFileBehind) {
  const QByteArray body = payload(70 * 1024);
  primary->route(QStringLiteral("/p.zip"), {200, body, {}, true});
  primary->route(QStringLiteral("/bos.zip"), {200, {}, {}, true});
  struct Case {
    const char* name;
    QString expected;
    const char* path;
    QString message;
  };
  const QString mismatch = QStringLiteral(
      "İndirilen dosyanın SHA-256 özeti sunucu manifestiyle uyuşmuyor! Dosya güvenlik nedeniyle silindi.");
  // An empty expected digest gives the same mismatch as a wrong one, so a missing digest never
  // passes. The empty body at /bos.zip is checked against the digest of a non-empty body.
  const Case cases[] = {
      {"digest mismatch", sha256Hex(body + "x"), "/p.zip", mismatch},
      {"empty expected digest", QString(), "/p.zip", mismatch},
      {"empty body, digest of something else", sha256Hex(body), "/bos.zip", mismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder must exist before the stale file can be written.
    QDir().mkpath(QFileInfo(target()).absolutePath());
    QFile stale(target());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("eski");
    stale.close();
    EXPECT_EQ(failure<StateError>(c.expected, url(c.path)), c.message);
    EXPECT_FALSE(QFileInfo::exists(target()));
  }
  // An unrouted path returns 404, which comes out as UpdateHttpError rather than StateError.
  EXPECT_EQ(failure<UpdateHttpError>(sha256Hex(body), url("/yok.zip")),
            QStringLiteral("Sunucu indirme isteğine yanıt vermedi (HTTP 404)"));
  EXPECT_FALSE(QFileInfo::exists(target()));
}

// The refused cases are plain http on the allowed port, https on another port, a different host,
// and a host that only begins with the allowed one. totalHits of 0 shows each one is refused
// before a connection is made.
TEST_F(UpdateDownloadTest, AddressOutsideAllowListFailsBeforeAnyRequest) {
  const QString addresses[] = {
      QStringLiteral("http://127.0.0.1:%1/p.zip").arg(allowedPort),
      QStringLiteral("https://127.0.0.1:8443/p.zip"),
      QStringLiteral("https://indir.example.com/p.zip"),
      QStringLiteral("https://127.0.0.1.example.com:%1/p.zip").arg(allowedPort),
  };
  for (const QString& address : addresses) {
    SCOPED_TRACE(address.toStdString());
    // The digest "ab" never matters, because the address is refused first.
    EXPECT_EQ(failure<FormatError>(QStringLiteral("ab"), address),
              QStringLiteral("Güncelleme URL adresi resmi sunucu ile eşleşmiyor: ") + address);
  }
  EXPECT_EQ(primary->totalHits(), 0);
}

// The scripted server behind TLS: packages are fetched over https only, and the scripted server
// misbehaves on the wire (stalls, trickles, short bodies, redirects) the way a download must survive.
class TlsFront : public QObject {
 public:
  // TLS ends here, and the plain bytes are relayed to the backend's port, so the scripted server
  // needs no TLS of its own.
  TlsFront(const test::TestTlsIdentity& identity, const test::ScriptedHttpServer& backend)
      : backendPort_(backend.port()) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &TlsFront::accept);
    server_.listen(QHostAddress::LocalHost, 0);
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  // Bytes pass through unchanged both ways; the backend's close or abort reaches the client.
  void accept() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
      // The backend socket is a child of the client, so it is deleted along with the client after
      // the client disconnects.
      auto* backend = new QTcpSocket(client);
      connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      // Each relay lambda uses the receiving socket as its context, so the connection is removed
      // when that socket is destroyed.
      connect(client, &QTcpSocket::readyRead, backend,
              [client, backend] { backend->write(client->readAll()); });
      connect(backend, &QTcpSocket::readyRead, client,
              [client, backend] { client->write(backend->readAll()); });
      connect(backend, &QTcpSocket::disconnected, client, [client, backend] {
        // Bytes the backend sent just before closing are passed on first, so a short body arrives
        // whole up to the point where it breaks off.
        client->write(backend->readAll());
        client->disconnectFromHost();
      });
      backend->connectToHost(QHostAddress::LocalHost, backendPort_);
    }
  }

  QSslServer server_;
  quint16 backendPort_;
};

using Delivery = test::ScriptedHttpServer::Delivery;

// Package downloads against a server that misbehaves on the wire, with a small package cap and a
// short stall limit put in place through the update environment.
class PackageDownloadTest : public UpdateDownloadTest {
 protected:
  // The size-cap message at the bottom of PackageDownloadTest's first test names this same value.
  static constexpr qsizetype kCap = 100000;

  // allowedPort is set to the relay's port before applyEnvironment, so the allow-list accepts the
  // addresses serve() builds. The cap and stall limit are then laid over a copy of the environment
  // that is now current.
  void SetUp() override {
    UpdateDownloadTest::SetUp();
    allowedPort = front.port();
    applyEnvironment();
    UpdateEnvironment environment = UpdateEnvironment::current();
    environment.packageSizeCap = kCap;
    environment.downloadStallLimit = std::chrono::milliseconds(1000);
    overrideUpdateEnvironmentForTesting(environment);
  }
  // A path per case: Qt may send a request again after a broken answer, and that repeat must not
  // take the next case's answer.
  QString serve(test::ScriptedHttpServer::Answer answer) {
    // The first call queues /indir/paket0.zip, the next one /indir/paket1.zip, and so on.
    const QByteArray path = "/indir/paket" + QByteArray::number(served++) + ".zip";
    backend.queue(path, std::move(answer));
    return QStringLiteral("https://127.0.0.1:%1").arg(front.port()) + QString::fromLatin1(path);
  }

  test::ScriptedHttpServer backend;
  // Members are built in declaration order, so backend already exists and has its port when the
  // relay reads it.
  TlsFront front{tls(), backend};
  int served = 0;
};

// Both deliveries are covered: the size declared up front, and sent in chunks with no length.
// Exactly kCap bytes must pass and kCap + 1 must fail, in both cases.
TEST_F(PackageDownloadTest, PackageAtTheCapPassesAndOneByteOverFails) {
  for (const Delivery delivery : {Delivery::Whole, Delivery::Chunked}) {
    for (const qsizetype size : {kCap, kCap + 1}) {
      SCOPED_TRACE(std::to_string(size) + (delivery == Delivery::Whole ? " declared" : " in chunks"));
      const QByteArray body = payload(size);
      const QString address = serve({200, body, {}, delivery});
      if (size == kCap) {
        EXPECT_EQ(download(sha256Hex(body), address), target());
        EXPECT_EQ(QFileInfo(target()).size(), kCap);
      } else {
        EXPECT_EQ(failure<PlivanError>(sha256Hex(body), address).toStdString(),
                  "Sunucudan gelen güncelleme paketi çok büyük (en çok 100000 bayt kabul edilir).");
        EXPECT_FALSE(QFileInfo::exists(target()));
      }
    }
  }
}

// A download that breaks off, stalls or is sent elsewhere fails with its own message and leaves
// no partial file behind.
TEST_F(PackageDownloadTest, BrokenStalledOrRedirectedDownloadsFail) {
  // This route exists only to show whether the redirect is followed; its hit count must stay zero.
  fallback->route(QStringLiteral("/indir/paket.zip"), {200, payload(1000), {}, true});
  const QByteArray body = payload(64 * 1024);
  struct Case {
    const char* what;
    test::ScriptedHttpServer::Answer answer;
    std::string message;
  };
  // The stall case relies on the 1000 ms limit set in SetUp. A 302 is reported like any other
  // status that is not a success.
  const Case cases[] = {
      {"stalls after the headers",
       {200, body, {}, Delivery::StallAfterHeaders},
       "İndirme sırasında bağlantı hatası: Aktarım durdu: sunucu bir süredir veri göndermiyor."},
      {"shorter than declared",
       {200, body, {}, Delivery::ShortBody},
       "İndirme sırasında bağlantı hatası: Sunucu yanıtı yarıda kesildi."},
      {"redirect",
       {302, {}, {{"Location", fallback->baseUrl().toUtf8() + "/indir/paket.zip"}}, Delivery::Whole},
       "Sunucu indirme isteğine yanıt vermedi (HTTP 302)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure<PlivanError>(sha256Hex(body), serve(c.answer)).toStdString(), c.message);
    EXPECT_FALSE(QFileInfo::exists(target()));
  }
  EXPECT_EQ(fallback->totalHits(), 0) << "a redirect is never followed";
}

// The stall limit is about silence, not length: a package that keeps coming, byte by byte, for
// longer than the limit arrives whole and reports its progress on the way.
TEST_F(PackageDownloadTest, SlowButSteadyDownloadCompletesWithProgress) {
  const QByteArray body = payload(60);
  std::vector<Progress> progress;
  EXPECT_EQ(download(sha256Hex(body), serve({200, body, {}, Delivery::Trickle}), &progress), target());
  // More than one report is needed for the check on strictly growing byte counts to mean anything.
  ASSERT_GT(progress.size(), 1u);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].received, progress[i - 1].received);
  EXPECT_DOUBLE_EQ(progress.back().fraction, 1.0);
  EXPECT_EQ(progress.back().received, body.size());
  EXPECT_EQ(progress.back().total, body.size());
}

// The whole accepted-update path over HTTPS: download, digest, extraction, script.
class UpdateManagerTest : public test::UpdateServerFixture {
 protected:
  // TMPDIR is pointed at the fixture's folder so the manager's work folder lands where the test
  // can inspect it; TearDown restores the old value. The package holds an exe and a 50 KiB file.
  // It is served together with its own digest, and every progress state change is recorded in
  // order.
  void SetUp() override {
    UpdateServerFixture::SetUp();
    previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString zipPath = temp.filePath(QStringLiteral("paket.zip"));
    test::writeZip(zipPath, {{"Plivan/Plivan.exe", "new exe"}, {"Plivan/data/app.so", payload(50 * 1024)}});
    QFile zip(zipPath);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    package = zip.readAll();
    primary->route(QStringLiteral("/indir/paket.zip"), {200, package, "application/zip", true});
    info.manifest.surum = QStringLiteral("2.0.0");
    info.manifest.kod = 6;
    info.artifact.url = primary->baseUrl() + QStringLiteral("/indir/paket.zip");
    info.artifact.sha256 = sha256Hex(package);
    QObject::connect(&manager, &UpdateManager::progressStateChanged,
                     [this] { states.push_back(manager.progressState()); });
  }
  void TearDown() override {
    qputenv("TMPDIR", previousTemp);
    UpdateServerFixture::TearDown();
  }
  // The work folders updates made: "plivan_update_2.0.0_" and a random part.
  QStringList workFolders() const {
    return QDir(temp.path()).entryList({QStringLiteral("plivan_update_2.0.0_*")}, QDir::Dirs | QDir::Hidden);
  }
  // Expects exactly one work folder. With none, it returns a path under "yok" that does not exist,
  // so the checks that follow fail instead of reading a random folder.
  QDir work() const {
    const QStringList folders = workFolders();
    EXPECT_EQ(folders.size(), 1) << folders.join(u',').toStdString();
    return QDir(temp.filePath(folders.isEmpty() ? QStringLiteral("yok") : folders.first()));
  }

  QByteArray previousTemp;
  QByteArray package;
  UpdateInfo info;
  UpdateManager manager;
  std::vector<UpdateProgressState> states;
};

// The recorded states begin with downloading at 0 and end in downloading at 1.0 with the full
// size, followed by the final state. Outside Windows that final state is the error saying
// installation needs Windows.
TEST_F(UpdateManagerTest, VerifiedPackageIsPreparedAndInstallingNeedsWindows) {
  runTask(manager.startUpdate(info));

  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), (UpdateProgressState{UpdateState::downloading, 0.0, 0, 0, {}}));
  EXPECT_EQ(states[states.size() - 2].state, UpdateState::downloading);
  EXPECT_DOUBLE_EQ(states[states.size() - 2].progress, 1.0);
  EXPECT_EQ(states[states.size() - 2].totalBytes, package.size());
#ifdef Q_OS_WIN
  // GTEST_SKIP returns from the test, so the folder checks below run only outside Windows.
  GTEST_SKIP() << "on Windows a successful update ends the process";
#else
  EXPECT_EQ(manager.progressState(),
            (UpdateProgressState{UpdateState::error, 0.0, 0, 0,
                                 QStringLiteral("Güncelleme indirildi ve doğrulandı, ancak kurulum yalnızca "
                                                "Windows'ta yapılabilir.")}));
#endif
  const QFileInfo folder(work().path());
  EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
  // The group and other permission bits; none may be set, while all three owner bits must be, as
  // with mode 0700.
  constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(folder.permissions() & kOthers, QFileDevice::Permissions()) << "the work folder is private";
  EXPECT_TRUE(folder.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner));
  EXPECT_TRUE(QFileInfo(work().filePath(QStringLiteral("update.zip"))).isFile());
  QFile exe(work().filePath(QStringLiteral("extracted/Plivan/Plivan.exe")));
  ASSERT_TRUE(exe.open(QIODevice::ReadOnly));
  EXPECT_EQ(exe.readAll(), QByteArray("new exe"));
  QFile script(work().filePath(QStringLiteral("updater.ps1")));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QByteArray scriptBytes = script.readAll();
  // Checks the script's fixed leading bytes, and that it names the extracted folder in native
  // separators inside single quotes.
  EXPECT_TRUE(scriptBytes.startsWith("\xEF\xBB\xBF# Plivan G\xC3\xBCvenli"));
  EXPECT_TRUE(scriptBytes.contains(
      "$extractedDir = '" + QDir::toNativeSeparators(work().filePath(QStringLiteral("extracted"))).toUtf8() +
      "'"));

  manager.reset();
  // After reset the state must equal a default-built UpdateProgressState.
  EXPECT_EQ(manager.progressState(), UpdateProgressState{});
}

// The old work folder had a fixed name in the shared temporary folder: another user could plant it
// as a link to a folder of ours, whose files the update then deleted.
TEST_F(UpdateManagerTest, LinkPlantedAtTheFixedFolderNameIsNeverFollowed) {
  // A victim folder with a file at the top and one in a subfolder, each holding a known text.
  const QString victim = temp.filePath(QStringLiteral("kurban"));
  ASSERT_TRUE(QDir().mkpath(victim + QStringLiteral("/alt")));
  for (const QString& name : {QStringLiteral("belge.txt"), QStringLiteral("alt/not.txt")}) {
    QFile file(victim + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kalmalı");
  }
  // The link carries the version but no random suffix, so workFolders() does not match it and
  // work() still finds only the real folder.
  const QString planted = temp.filePath(QStringLiteral("plivan_update_2.0.0"));
  ASSERT_TRUE(QFile::link(victim, planted));

  runTask(manager.startUpdate(info));

  for (const QString& name : {QStringLiteral("belge.txt"), QStringLiteral("alt/not.txt")}) {
    QFile file(victim + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("kalmalı"));
  }
  // The victim must still hold exactly its two original entries.
  EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{QStringLiteral("alt"), QStringLiteral("belge.txt")}))
      << "nothing of the update lands in the linked folder";
  EXPECT_TRUE(QFileInfo(planted).isSymLink());
  EXPECT_TRUE(QFileInfo(work().filePath(QStringLiteral("extracted/Plivan/Plivan.exe"))).isFile());
}

// What is unpacked is what was verified: the bytes come from the handle that wrote the file, so a
// package swapped at its path once the download has arrived is neither checked nor unpacked.
TEST_F(UpdateManagerTest, PackageSwappedAtItsPathAfterDownloadIsNotWhatGetsUnpacked) {
  // On the first state change that reports the download complete, the forged archive is renamed
  // over update.zip in the work folder. rename replaces the target in a single step, and the
  // swapped flag keeps it from happening twice.
  const QString forged = temp.filePath(QStringLiteral("sahte.zip"));
  test::writeZip(forged, {{"Plivan/Plivan.exe", "forged exe"}});
  bool swapped = false;
  QObject::connect(&manager, &UpdateManager::progressStateChanged, [&] {
    const UpdateProgressState state = manager.progressState();
    if (swapped || state.state != UpdateState::downloading || state.progress < 1.0) return;
    const QString zip = work().filePath(QStringLiteral("update.zip"));
    swapped = ::rename(QFile::encodeName(forged).constData(), QFile::encodeName(zip).constData()) == 0;
  });

  runTask(manager.startUpdate(info));

  ASSERT_TRUE(swapped);
#ifndef Q_OS_WIN
  EXPECT_EQ(manager.progressState().message.toStdString(),
            "Güncelleme indirildi ve doğrulandı, ancak kurulum yalnızca Windows'ta yapılabilir.");
#endif
  QFile exe(work().filePath(QStringLiteral("extracted/Plivan/Plivan.exe")));
  ASSERT_TRUE(exe.open(QIODevice::ReadOnly));
  // The unpacked exe is still the served one, so extraction read the verified bytes and not the
  // file now sitting at the path.
  EXPECT_EQ(exe.readAll(), QByteArray("new exe"));
}

// On a Linux desktop a release is only announced: whatever the caller passes, nothing is fetched.
TEST_F(UpdateManagerTest, LinuxDesktopNeverDownloads) {
  // system is the fixture's platform field; applyEnvironment has to run again for the change to
  // take effect.
  system = UpdatePlatform::linuxDesktop;
  applyEnvironment();
  for (const UpdateDelivery delivery : {UpdateDelivery::announce, UpdateDelivery::install}) {
    UpdateInfo offered = info;
    offered.delivery = delivery;
    runTask(manager.startUpdate(offered));
    EXPECT_EQ(manager.progressState().state, UpdateState::error);
    EXPECT_EQ(manager.progressState().message.toStdString(),
              "Bu sistemde güncelleme program içinden kurulmaz; yeni sürümü paket yöneticinizle kurun.");
    manager.reset();
  }
  // No request was made and no work folder was created for either delivery value.
  EXPECT_EQ(primary->totalHits(), 0);
  EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateManagerTest, FailuresEndInErrorStateWithTheirOwnMessage) {
  struct Case {
    const char* name;
    QString sha256;
    QString url;
    QString message;
  };
  // One case fails after the download, at the digest check. The other fails before any request, at
  // the allow-list. Both must leave no work folder.
  const Case cases[] = {
      {"digest mismatch", sha256Hex("başka"), info.artifact.url,
       QStringLiteral(
           "İndirilen dosyanın SHA-256 özeti sunucu manifestiyle uyuşmuyor! Dosya güvenlik nedeniyle "
           "silindi.")},
      {"host outside allow-list", info.artifact.sha256, QStringLiteral("https://indir.example.com/p.zip"),
       QStringLiteral("Güncelleme URL adresi resmi sunucu ile eşleşmiyor: https://indir.example.com/p.zip")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateInfo broken = info;
    broken.artifact.sha256 = c.sha256;
    broken.artifact.url = c.url;
    runTask(manager.startUpdate(broken));
    EXPECT_EQ(manager.progressState().state, UpdateState::error);
    EXPECT_EQ(manager.progressState().message, c.message);
    EXPECT_TRUE(workFolders().isEmpty()) << "a failed update leaves no work folder, so no package or script";
    manager.reset();
  }
}

// The first task is started but not awaited. The ASSERT shows it has already reached downloading,
// so the second start must return without doing anything. Awaiting the first one afterwards must
// produce exactly one request and one initial downloading state.
TEST_F(UpdateManagerTest, SecondStartWhileDownloadingIsIgnored) {
  auto first = manager.startUpdate(info);
  ASSERT_EQ(manager.progressState().state, UpdateState::downloading);
  runTask(manager.startUpdate(info));
  runTask(std::move(first));
  EXPECT_EQ(primary->hits(QStringLiteral("/indir/paket.zip")), 1);
  const auto starts = std::count_if(states.begin(), states.end(), [](const UpdateProgressState& s) {
    return s == UpdateProgressState{UpdateState::downloading, 0.0, 0, 0, {}};
  });
  EXPECT_EQ(starts, 1);
}

TEST_F(UpdateManagerTest, InstallPermissionRequestAnswersFalseWithoutNativeHandler) {
  // Without a native handler, the permission request answers false instead of hanging or throwing.
  EXPECT_FALSE(runTask(manager.requestAndroidPermission()));
}

}  // namespace
}  // namespace plivan
