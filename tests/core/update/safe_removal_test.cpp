/*
 * Tests removeTreeWithoutFollowingLinks and UpdateWorkFolder against a victim folder outside the
 * tree being removed, into which links point. Each case builds a tree at root, removes it, then
 * checks that root is gone and the victim's two files still hold their text. UpdateWorkFolderTest
 * points TMPDIR at the temporary folder, so work folders are created there. It then checks their
 * naming, their permissions, their removal at scope end and keep().
 */
#include "core/update/safe_removal.h"
#include "base/errors.h"
#include "core/update/update_work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace plivan {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  // Parent folders are created first, because opening for writing does not create them. A failed
  // ASSERT returns only from this helper.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A folder of someone else's files that links point into; removal must leave it as it was.
class SafeRemovalTest : public ::testing::Test {
 protected:
  // The victim holds one file at top level and one in a subfolder. Root is only named here; each
  // case builds it.
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    victim = temp.filePath(QStringLiteral("kurban"));
    writeFile(victim + QStringLiteral("/belge.txt"), "kalmalı");
    writeFile(victim + QStringLiteral("/alt/not.txt"), "kalmalı");
    root = temp.filePath(QStringLiteral("silinecek"));
  }
  void expectVictimIntact() const {
    for (const char* name : {"belge.txt", "alt/not.txt"}) {
      QFile file(victim + QLatin1Char('/') + QLatin1String(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
      EXPECT_EQ(file.readAll(), QByteArray("kalmalı")) << name;
    }
  }
  void link(const QString& target, const QString& at) const {
    // The link's parent folders are created first, because QFile::link needs them to exist.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(at).absolutePath()));
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
  }

  QTemporaryDir temp;
  QString victim;
  QString root;
};

TEST_F(SafeRemovalTest, LinksAreRemovedNeverFollowed) {
  struct Case {
    const char* name;
    std::function<void()> build;
  };
  const Case cases[] = {
      {"the path itself links to a folder",
       [&] {
         link(victim, root);
       }},
      {"the path itself links to a file",
       [&] {
         link(victim + QStringLiteral("/belge.txt"), root);
       }},
      {"links at every depth",
       [&] {
         writeFile(root + QStringLiteral("/update.zip"), "zip");
         writeFile(root + QStringLiteral("/extracted/Plivan/Plivan.exe"), "exe");
         link(victim, root + QStringLiteral("/klasor-baglantisi"));
         link(victim + QStringLiteral("/belge.txt"), root + QStringLiteral("/dosya-baglantisi"));
         link(victim, root + QStringLiteral("/extracted/Plivan/derin-baglanti"));
         link(victim + QStringLiteral("/alt"), root + QStringLiteral("/extracted/.gizli"));
         // A dangling link whose target does not exist.
         link(temp.filePath(QStringLiteral("yok")), root + QStringLiteral("/kopuk-baglanti"));
       }},
      {"a plain file",
       [&] {
         writeFile(root, "dosya");
       }},
      {"an empty folder",
       [&] {
         ASSERT_TRUE(QDir().mkpath(root));
       }},
  };
  // The cases share one root, so each relies on the previous removal having cleared it before
  // build writes there again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build();
    EXPECT_TRUE(removeTreeWithoutFollowingLinks(root));
    // exists() follows links and reports false for a dangling one, so isSymLink is what catches a
    // link left in place.
    EXPECT_FALSE(QFileInfo(root).exists() || QFileInfo(root).isSymLink()) << "the path is gone";
    expectVictimIntact();
  }
}

TEST_F(SafeRemovalTest, MissingPathCountsAsRemovedAndEmptyPathDoesNot) {
  EXPECT_TRUE(removeTreeWithoutFollowingLinks(temp.filePath(QStringLiteral("hic-olmadi"))));
  // A missing path counts as removed, but an empty path is refused with false.
  EXPECT_FALSE(removeTreeWithoutFollowingLinks(QString()));
}

class UpdateWorkFolderTest : public SafeRemovalTest {
 protected:
  void SetUp() override {
    SafeRemovalTest::SetUp();
    // The old TMPDIR is saved so TearDown can put it back for later tests.
    previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
  }
  void TearDown() override { qputenv("TMPDIR", previousTemp); }
  QByteArray previousTemp;
};

TEST_F(UpdateWorkFolderTest, FreshPrivateFolderPerUpdate) {
  QString first;
  {
    UpdateWorkFolder work(QStringLiteral("2.0.0"));
    // Two folders for the same version must get different paths.
    UpdateWorkFolder second(QStringLiteral("2.0.0"));
    first = work.path();
    EXPECT_NE(first, second.path()) << "every update gets its own folder";
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("plivan_update_2.0.0_")));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(temp.path()).absolutePath());
    // A mask of every group and other bit; the folder must have none of them set, leaving access
    // to the owner alone.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(first).permissions() & kOthers, QFileDevice::Permissions());
    writeFile(work.filePath(QStringLiteral("extracted/Plivan.exe")), "exe");
    // A link inside the work folder checks that removal at scope end does not follow it into the
    // victim.
    link(victim, work.filePath(QStringLiteral("extracted/baglanti")));
  }
  EXPECT_FALSE(QFileInfo::exists(first)) << "removed when the update is over";
  expectVictimIntact();

  QString kept;
  {
    UpdateWorkFolder work(QStringLiteral("2.0.0"));
    kept = work.path();
    // After keep(), the destructor leaves the folder in place.
    work.keep();
  }
  EXPECT_TRUE(QFileInfo(kept).isDir()) << "a folder handed to the updater script stays";
  // A version containing ".." is rejected with FormatError.
  EXPECT_THROW(UpdateWorkFolder(QStringLiteral("../x")), FormatError);
}

}  // namespace
}  // namespace plivan
