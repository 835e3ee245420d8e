/*
 * Tests live watching of a temporary folder. The fixture records every non-empty detected file the
 * service publishes, and runUntil moves the TestClock forward in steps while Qt events are
 * processed in between. This lets debounce and polling happen without real waiting. The tests
 * cover a file offered once after it stops growing, partial and unsupported names ignored until a
 * rename, files present at start ignored until they change, the size-limit warning, a missing or
 * deleted folder, initialize, and stopping.
 */
#include "core/slicer_watch/slicer_watcher_service.h"
#include "support/test_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A service watching a fresh temp folder with a short debounce; every published file is kept.
// Its polls and delays run on a test clock: the tests move time on instead of waiting for it.
class SlicerWatcherServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appData_.isValid());
    ASSERT_TRUE(folder_.isValid());
    savedAppData_ = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(appData_.path()));
    // Only files that are present are recorded; a change to no file adds nothing to offered_.
    QObject::connect(&service_, &SlicerWatcherService::detectedFileChanged, [this] {
      if (service_.detectedFile()) offered_.push_back(*service_.detectedFile());
    });
  }
  // Stops the watch before APPDATA is restored and before the fixture's temporary folders are
  // removed.
  void TearDown() override {
    service_.stopWatching();
    qputenv("APPDATA", savedAppData_);
  }

  void start(qint64 debounceMs) {
    // startWatching takes only the folder, so the debounce comes from the config saved just before
    // it.
    service_.saveConfig({true, folder_.path(), debounceMs});
    ASSERT_TRUE(service_.startWatching(folder_.path()));
    ASSERT_EQ(service_.status(), SlicerWatcherStatus::watching);
  }
  QString path(const QString& name) const { return QDir(folder_.path()).filePath(name); }
  static void append(const QString& filePath, const QByteArray& bytes) {
    QFile file(filePath);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // Lets `span` pass in small steps; the folder's change notifications are handled in between.
  void run(std::chrono::milliseconds span) {
    // The condition is never true, so the full span always passes.
    runUntil([] { return false; }, span);
  }
  template <typename Condition>
  bool runUntil(Condition condition, std::chrono::milliseconds limit) {
    // Returns whether the condition became true within the limit. Events are processed before each
    // check so that folder notifications reach the service as time moves on.
    return clock_.advanceUntil(
        [&] {
          QCoreApplication::processEvents();
          return condition();
        },
        limit);
  }
  // Writes a file in small steps, time passing in between like with a slow slicer.
  void writeInSteps(const QString& filePath, int steps, std::chrono::milliseconds gap) {
    // Each step appends 1000 bytes, so 12 steps give a 12000-byte file.
    for (int i = 0; i < steps; ++i) {
      append(filePath, QByteArray(1000, 'G'));
      run(gap);
    }
  }

  QTemporaryDir appData_;
  QTemporaryDir folder_;
  QByteArray savedAppData_;
  test::TestClock clock_;
  SlicerWatcherService service_{clock_};
  std::vector<SlicerDetectedFile> offered_;
};

TEST_F(SlicerWatcherServiceTest, FileWrittenInStepsIsOfferedOnceWhenComplete) {
  // The 100 ms gaps between writes are shorter than the 400 ms debounce, so the file keeps
  // changing and is never offered while it grows.
  start(400);
  writeInSteps(path(u"benchy.gcode"_s), 12, 100ms);
  EXPECT_TRUE(offered_.empty()) << "offered while still being written";

  ASSERT_TRUE(runUntil([this] { return !offered_.empty(); }, 6000ms));
  run(3500ms);  // one more poll must not offer it again
  ASSERT_EQ(offered_.size(), 1u);
  EXPECT_EQ(offered_[0].filePath, path(u"benchy.gcode"_s));
  EXPECT_EQ(offered_[0].fileName, QStringLiteral("benchy.gcode"));
  EXPECT_EQ(offered_[0].size, 12000);
  EXPECT_FALSE(offered_[0].hasWarning());

  service_.dismissDetectedFile();
  EXPECT_FALSE(service_.detectedFile().has_value());
}

TEST_F(SlicerWatcherServiceTest, PartialNamesAndModelsAreIgnoredUntilRenamed) {
  // A .part name and an .stl model are written and must never be offered; only the rename to
  // .gcode makes the file a candidate.
  start(100);
  writeInSteps(path(u"plate.gcode.part"_s), 3, 50ms);
  append(path(u"model.stl"_s), QByteArray(5000, 'S'));
  run(1500ms);
  EXPECT_TRUE(offered_.empty());

  ASSERT_TRUE(QFile::rename(path(u"plate.gcode.part"_s), path(u"plate.gcode"_s)));
  ASSERT_TRUE(runUntil([this] { return !offered_.empty(); }, 5000ms));
  run(500ms);
  ASSERT_EQ(offered_.size(), 1u);
  EXPECT_EQ(offered_[0].fileName, QStringLiteral("plate.gcode"));
}

TEST_F(SlicerWatcherServiceTest, ExistingFilesAreOfferedOnlyWhenTheyChange) {
  append(path(u"old.gcode"_s), QByteArray(2000, 'O'));
  append(path(u"same.gcode"_s), QByteArray(2000, 'O'));
  // Both files exist before the watch starts, so they form the baseline and are not offered
  // without a change.
  start(50);
  run(3500ms);  // a whole poll passes
  EXPECT_TRUE(offered_.empty());

  // Saved again with the very same size and time: nothing new.
  QFile same(path(u"same.gcode"_s));
  const QDateTime sameTime = QFileInfo(same).lastModified();
  // Appending nothing and then setting the old modification time back leaves size and time
  // unchanged.
  append(path(u"same.gcode"_s), {});
  ASSERT_TRUE(same.open(QIODevice::ReadWrite));
  ASSERT_TRUE(same.setFileTime(sameTime, QFileDevice::FileModificationTime));
  same.close();
  // Touched: a new modification time makes it new.
  QFile old(path(u"old.gcode"_s));
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  // The new time is earlier than the file's real one; any differing modification time counts as a
  // change, not only a later one.
  ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  old.close();

  ASSERT_TRUE(runUntil([this] { return !offered_.empty(); }, 5000ms));
  // More than a poll passes afterwards, so same.gcode would have shown up had it been treated as
  // new.
  run(3200ms);
  ASSERT_EQ(offered_.size(), 1u);
  EXPECT_EQ(offered_[0].fileName, QStringLiteral("old.gcode"));
}

TEST_F(SlicerWatcherServiceTest, FileAboveTheLimitIsTurnedAwayWithAWarning) {
  start(50);
  QFile big(path(u"huge.gcode"_s));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(SlicerWatcherService::kSizeLimitBytes + 1));  // sparse: quick
  big.close();

  // A file over the limit is still published, but as an error entry that keeps its real size, and
  // the same message becomes lastError.
  ASSERT_TRUE(runUntil([this] { return !offered_.empty(); }, 5000ms));
  const QString message = QStringLiteral("Dosya çok büyük (>150 MB), atlandı: huge.gcode");
  EXPECT_EQ(offered_[0].warningMessage, message);
  EXPECT_TRUE(offered_[0].isError);
  EXPECT_EQ(offered_[0].size, SlicerWatcherService::kSizeLimitBytes + 1);
  EXPECT_EQ(service_.lastError(), message);

  // Exactly at the limit is still accepted.
  QFile edge(path(u"edge.gcode"_s));
  ASSERT_TRUE(edge.open(QIODevice::WriteOnly));
  // A file of exactly kSizeLimitBytes is offered without a warning, so only sizes strictly above
  // the limit are refused.
  ASSERT_TRUE(edge.resize(SlicerWatcherService::kSizeLimitBytes));
  edge.close();
  ASSERT_TRUE(runUntil([this] { return offered_.size() == 2; }, 5000ms));
  EXPECT_EQ(offered_[1].fileName, QStringLiteral("edge.gcode"));
  EXPECT_FALSE(offered_[1].hasWarning());
}

TEST_F(SlicerWatcherServiceTest, MissingOrVanishedFolderIsReported) {
  const QString missing = path(u"nowhere"_s);
  // A missing folder makes startWatching return false and sets directoryNotFound with the path in
  // the message.
  EXPECT_FALSE(service_.startWatching(missing));
  EXPECT_EQ(service_.status(), SlicerWatcherStatus::directoryNotFound);
  EXPECT_EQ(service_.lastError(), QStringLiteral("Belirtilen dilimleyici klasörü bulunamadı: ") + missing);

  ASSERT_TRUE(QDir().mkdir(missing));
  // A successful start clears the earlier error.
  ASSERT_TRUE(service_.startWatching(missing));
  EXPECT_EQ(service_.lastError(), std::nullopt);
  // The folder disappears while being watched; within 4 s of test time the status turns to
  // directoryNotFound with a different message.
  ASSERT_TRUE(QDir(missing).removeRecursively());
  ASSERT_TRUE(
      runUntil([this] { return service_.status() == SlicerWatcherStatus::directoryNotFound; }, 4000ms));
  EXPECT_EQ(service_.lastError(), QStringLiteral("İzlenen klasör silindi veya erişilemez hale geldi."));

  service_.stopWatching();
  EXPECT_EQ(service_.status(), SlicerWatcherStatus::idle);
}

TEST_F(SlicerWatcherServiceTest, InitializeStartsOnlyAnEnabledConfiguration) {
  // Each new service reads the config that service_ saved to the shared APPDATA file; initialize
  // starts watching only when that config is enabled, and then watches the saved folder.
  service_.saveConfig({false, folder_.path(), 100});
  SlicerWatcherService off(clock_);
  off.initialize();
  EXPECT_EQ(off.status(), SlicerWatcherStatus::idle);

  service_.saveConfig({true, folder_.path(), 100});
  SlicerWatcherService on(clock_);
  on.initialize();
  EXPECT_EQ(on.status(), SlicerWatcherStatus::watching);
  EXPECT_EQ(on.watchedDirectory(), folder_.path());
}

TEST_F(SlicerWatcherServiceTest, StoppedServiceOffersNothing) {
  start(50);
  append(path(u"late.gcode"_s), QByteArray(100, 'L'));
  // Stopping right after the write discards the pending file, so nothing is offered even after the
  // debounce would have passed.
  service_.stopWatching();
  run(600ms);
  EXPECT_TRUE(offered_.empty());
}

}  // namespace
}  // namespace plivan
