#include "support/run_task.h"
#include "test_zip.h"
#include "update_test_fixture.h"

#include "core/errors.h"
#include "core/update/update_downloader.h"
#include "core/update/update_errors.h"
#include "core/update/update_manager.h"
#include "core/update/update_verifier.h"
#include "core/update/windows_installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <vector>

namespace plivan {
namespace {

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray payload(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

struct Progress {
  double fraction;
  qint64 received;
  qint64 total;
};

class UpdateDownloadTest : public test::UpdateServerFixture {
 protected:
  QString url(const char* path) const { return primary->baseUrl() + QString::fromLatin1(path); }
  QString target() const { return temp.filePath(QStringLiteral("indirme/alt/update.zip")); }

  QString download(const QString& expected, const QString& address,
                   std::vector<Progress>* progress = nullptr) {
    return test::runTask(downloader.downloadWithVerification(
        target(), expected,
        [progress](double fraction, qint64 received, qint64 total) {
          if (progress) progress->push_back({fraction, received, total});
        },
        address));
  }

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
  EXPECT_EQ(download(QStringLiteral("  ") + sha256Hex(body).toUpper() + QStringLiteral(" \n"), url("/p.zip")),
            target());
}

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
  const Case cases[] = {
      {"digest mismatch", sha256Hex(body + "x"), "/p.zip", mismatch},
      {"empty expected digest", QString(), "/p.zip", mismatch},
      {"empty body, digest of something else", sha256Hex(body), "/bos.zip", mismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir().mkpath(QFileInfo(target()).absolutePath());
    QFile stale(target());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("eski");
    stale.close();
    EXPECT_EQ(failure<StateError>(c.expected, url(c.path)), c.message);
    EXPECT_FALSE(QFileInfo::exists(target()));
  }
  EXPECT_EQ(failure<UpdateHttpError>(sha256Hex(body), url("/yok.zip")),
            QStringLiteral("Sunucu indirme isteğine yanıt vermedi (HTTP 404)"));
  EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(UpdateDownloadTest, AddressOutsideAllowListFailsBeforeAnyRequest) {
  const QString addresses[] = {
      QStringLiteral("http://127.0.0.1:%1/p.zip").arg(allowedPort),
      QStringLiteral("https://127.0.0.1:8443/p.zip"),
      QStringLiteral("https://indir.example.com/p.zip"),
      QStringLiteral("https://127.0.0.1.example.com:%1/p.zip").arg(allowedPort),
  };
  for (const QString& address : addresses) {
    SCOPED_TRACE(address.toStdString());
    EXPECT_EQ(failure<FormatError>(QStringLiteral("ab"), address),
              QStringLiteral("Güncelleme URL adresi resmi sunucu ile eşleşmiyor: ") + address);
  }
  EXPECT_EQ(primary->totalHits(), 0);
}

// The whole accepted-update path over HTTPS: download, digest, extraction, script.
class UpdateManagerTest : public test::UpdateServerFixture {
 protected:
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
  QDir work() const { return QDir(temp.filePath(QStringLiteral("plivan_update_2.0.0"))); }

  QByteArray previousTemp;
  QByteArray package;
  UpdateInfo info;
  UpdateManager manager;
  std::vector<UpdateProgressState> states;
};

TEST_F(UpdateManagerTest, VerifiedPackageIsPreparedAndInstallingNeedsWindows) {
  ASSERT_TRUE(QDir().mkpath(work().filePath(QStringLiteral("extracted/eski"))));
  QCoro::waitFor(manager.startUpdate(info));

  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), (UpdateProgressState{UpdateState::downloading, 0.0, 0, 0, {}}));
  EXPECT_EQ(states[states.size() - 2].state, UpdateState::downloading);
  EXPECT_DOUBLE_EQ(states[states.size() - 2].progress, 1.0);
  EXPECT_EQ(states[states.size() - 2].totalBytes, package.size());
#ifdef Q_OS_WIN
  GTEST_SKIP() << "on Windows a successful update ends the process";
#else
  EXPECT_EQ(manager.progressState(),
            (UpdateProgressState{UpdateState::error, 0.0, 0, 0,
                                 QStringLiteral("Güncelleme indirildi ve doğrulandı, ancak kurulum yalnızca "
                                                "Windows'ta yapılabilir.")}));
#endif
  EXPECT_FALSE(work().exists(QStringLiteral("extracted/eski"))) << "an old work folder is replaced";
  EXPECT_TRUE(QFileInfo(work().filePath(QStringLiteral("update.zip"))).isFile());
  QFile exe(work().filePath(QStringLiteral("extracted/Plivan/Plivan.exe")));
  ASSERT_TRUE(exe.open(QIODevice::ReadOnly));
  EXPECT_EQ(exe.readAll(), QByteArray("new exe"));
  QFile script(work().filePath(QStringLiteral("updater.ps1")));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QByteArray scriptBytes = script.readAll();
  EXPECT_TRUE(scriptBytes.startsWith("\xEF\xBB\xBF# Plivan G\xC3\xBCvenli"));
  EXPECT_TRUE(scriptBytes.contains(
      "$extractedDir = '" + QDir::toNativeSeparators(work().filePath(QStringLiteral("extracted"))).toUtf8() +
      "'"));

  manager.reset();
  EXPECT_EQ(manager.progressState(), UpdateProgressState{});
}

TEST_F(UpdateManagerTest, FailuresEndInErrorStateWithTheirOwnMessage) {
  struct Case {
    const char* name;
    QString sha256;
    QString url;
    QString message;
  };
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
    QCoro::waitFor(manager.startUpdate(broken));
    EXPECT_EQ(manager.progressState().state, UpdateState::error);
    EXPECT_EQ(manager.progressState().message, c.message);
    EXPECT_FALSE(work().exists(QStringLiteral("update.zip")));
    EXPECT_FALSE(work().exists(QStringLiteral("updater.ps1")));
    manager.reset();
  }
}

TEST_F(UpdateManagerTest, SecondStartWhileDownloadingIsIgnored) {
  auto first = manager.startUpdate(info);
  ASSERT_EQ(manager.progressState().state, UpdateState::downloading);
  QCoro::waitFor(manager.startUpdate(info));
  QCoro::waitFor(std::move(first));
  EXPECT_EQ(primary->hits(QStringLiteral("/indir/paket.zip")), 1);
  const auto starts = std::count_if(states.begin(), states.end(), [](const UpdateProgressState& s) {
    return s == UpdateProgressState{UpdateState::downloading, 0.0, 0, 0, {}};
  });
  EXPECT_EQ(starts, 1);
}

TEST_F(UpdateManagerTest, InstallPermissionRequestAnswersFalseWithoutNativeHandler) {
  EXPECT_FALSE(QCoro::waitFor(manager.requestAndroidPermission()));
}

}  // namespace
}  // namespace plivan
