/*
 * Tests the Windows host's DPI scaling, and runs the built host executable at PLIVAN_HOST_PATH as
 * a child process in --screenshots mode. The scaling test feeds one base placement through
 * scaleForDpi at several monitor DPIs. One child run, with no display and a database path that
 * must stay untouched, checks that the program chooses offscreen rendering itself. It also checks
 * that a planted symlink is removed without being followed, and that PNGs of the expected sizes
 * are written. The other run points the program at a folder that cannot be created and expects
 * exit code 1 with a message.
 */
#include "windows/dpi_scale.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(PlivanHostTest, WindowPlacementFollowsTheMonitorDpi) {
  struct Case {
    unsigned dpi;
    host::WindowPlacement expected;
  };
  // The scale is dpi / 96: 144 gives 1.5 (10 → 15, 1280 → 1920), and 168 gives 1.75, where 17.5
  // comes out as 17, as 12.5 does as 12 at 120 DPI.
  const Case cases[] = {{96, {10, 10, 1280, 720}},
                        {144, {15, 15, 1920, 1080}},
                        {120, {12, 12, 1600, 900}},
                        {168, {17, 17, 2240, 1260}}};
  for (const Case& c : cases) {
    const host::WindowPlacement p = host::scaleForDpi({10, 10, 1280, 720}, c.dpi);
    EXPECT_EQ(p.x, c.expected.x) << c.dpi;
    EXPECT_EQ(p.y, c.expected.y) << c.dpi;
    EXPECT_EQ(p.width, c.expected.width) << c.dpi;
    EXPECT_EQ(p.height, c.expected.height) << c.dpi;
  }
}

TEST(PlivanHostTest, ScreenshotsRunOffscreenAgainstATemporaryDatabase) {
  QTemporaryDir pictures;
  QTemporaryDir home;
  ASSERT_TRUE(pictures.isValid() && home.isValid());
  // This file does not exist, and it must still not exist after the run, so the screenshot run
  // never touches the database named by PLIVAN_DB_PATH.
  const QString userDatabase = home.filePath(QStringLiteral("kullanici.db"));
  // The run's sample folder planted as a link to someone's folder: removed as a link, never followed.
  QTemporaryDir victim;
  QFile victimFile(victim.filePath(QStringLiteral("belge.txt")));
  // "kalmalı" is 8 bytes in UTF-8, since ı takes two.
  ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly) && victimFile.write("kalmalı") == 8);
  victimFile.close();
  const QString samples = QDir(pictures.path()).filePath(QStringLiteral(".ornekler"));
  // The link is made where the run places its sample folder, pointing at victim.
  ASSERT_TRUE(QFile::link(victim.path(), samples));
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program must choose offscreen itself
  // An empty DISPLAY leaves no X server to connect to.
  environment.insert(QStringLiteral("DISPLAY"), QString());
  environment.insert(QStringLiteral("PLIVAN_DB_PATH"), userDatabase);
  // In a sanitizer build the leak checker runs in the program too; fontconfig's own cache is no leak of ours.
  const QString leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS"));
  // Any existing leak-checker options are kept, and the suppressions file is appended after a ':'
  // separator.
  environment.insert(QStringLiteral("LSAN_OPTIONS"),
                     (leakOptions.isEmpty() ? QString() : leakOptions + QLatin1Char(':')) +
                         QStringLiteral("suppressions=" PLIVAN_PICTURE_RUN_SUPPRESSIONS));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(PLIVAN_HOST_PATH), {QStringLiteral("--screenshots"), pictures.path()});
  // The run gets up to 120 s to finish.
  ASSERT_TRUE(program.waitForFinished(120000));
  // The child's stderr is printed when the exit code is not 0.
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_FALSE(QFileInfo::exists(userDatabase));
  // victim still holds only its one file with its original bytes, so the run did not follow the
  // link.
  EXPECT_EQ(QDir(victim.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("belge.txt")});
  ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(victimFile.readAll(), QByteArray("kalmalı"));
  // exists() follows a link, so isSymLink() is needed to see that a dangling link is gone too.
  EXPECT_FALSE(QFileInfo::exists(samples) || QFileInfo(samples).isSymLink());

  struct Picture {
    const char* name;
    QSize size;
  };
  // Each name carries the pixel size that its image must have.
  const Picture expected[] = {
      {"hesapla-1280x720.png", {1280, 720}},   {"ayarlar-1280x720.png", {1280, 720}},
      {"gecmis-700x1000.png", {700, 1000}},    {"siparisler-700x1000.png", {700, 1000}},
      {"profiller-1280x720.png", {1280, 720}}, {"hesap-700x1000.png", {700, 1000}}};
  for (const Picture& picture : expected) {
    const QImage image(QDir(pictures.path()).filePath(QLatin1String(picture.name)));
    ASSERT_FALSE(image.isNull()) << picture.name;
    EXPECT_EQ(image.size(), picture.size) << picture.name;
  }
  // At least 12 PNGs in all, of which these six are checked by name and size.
  EXPECT_GE(QDir(pictures.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 12);
}

TEST(PlivanHostTest, UnwritableScreenshotFolderFails) {
  QTemporaryDir scratch;
  // blocker is a regular file, so the path blocker/alt below it cannot be made into a folder.
  const QString blocker = scratch.filePath(QStringLiteral("dosya"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PLIVAN_DB_PATH"), scratch.filePath(QStringLiteral("x.db")));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(PLIVAN_HOST_PATH),
                {QStringLiteral("--screenshots"), blocker + QStringLiteral("/alt")});
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitCode(), 1);
  // The failure appears as exit code 1 and this text on stderr.
  EXPECT_TRUE(program.readAllStandardError().contains("Ekran görüntüsü klasörü oluşturulamadı"));
}

}  // namespace
}  // namespace plivan
