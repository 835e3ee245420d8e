/*
 * Tests how SlicerWatcherService stores its configuration as a JSON file and reads it back,
 * including hand-written and broken files, where the file lives when APPDATA is unset, and the
 * static helpers. These helpers are the file filter, the debounce clamp,
 * SlicerWatcherConfig::copyWith and SlicerDetectedFile's text and warning state. The fixture
 * points APPDATA at a temporary folder so every test's file lands there, and TearDown restores the
 * earlier value.
 */
#include "core/file_import/import_format_registry.h"
#include "core/slicer_watch/slicer_detected_file.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "support/test_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

class SlicerWatcherConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appData_.isValid());
    savedAppData_ = qgetenv("APPDATA");
    // configFilePath is derived from APPDATA, so this keeps the tests away from the user's real
    // configuration.
    qputenv("APPDATA", QFile::encodeName(appData_.path()));
  }
  void TearDown() override { qputenv("APPDATA", savedAppData_); }

  void writeConfigFile(const QByteArray& bytes) {
    // Writes raw bytes to the file name the service reads under APPDATA, to test parsing of files
    // the service did not write.
    QFile file(QDir(appData_.path()).filePath(u"plivan_slicer_watch.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir appData_;
  QByteArray savedAppData_;
  test::TestClock clock_;
};

TEST_F(SlicerWatcherConfigTest, SavedConfigurationIsReadBackByANewService) {
  // Fields are enabled, watched folder and debounce in milliseconds; the folder name is not ASCII
  // to check encoding.
  const SlicerWatcherConfig config{true, QStringLiteral("/tmp/çıktı klasörü"), 250};
  SlicerWatcherService(clock_).saveConfig(config);

  QFile file(SlicerWatcherService::configFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is compact JSON with keys in a fixed order and the folder path written as UTF-8 text,
  // not escaped.
  EXPECT_EQ(file.readAll().toStdString(),
            R"({"is_enabled":true,"watched_directory_path":"/tmp/çıktı klasörü","debounce_ms":250})");
  SlicerWatcherService reader(clock_);
  // loadConfig both returns the file's values and makes them the service's current config.
  EXPECT_EQ(reader.loadConfig(), config);
  EXPECT_EQ(reader.config(), config);
}

TEST_F(SlicerWatcherConfigTest, FileContentsDecideTheConfiguration) {
  struct Case {
    const char* json;
    SlicerWatcherConfig expected;
  };
  // A fractional debounce is truncated, 1500.9 to 1500. Missing keys default to disabled, no
  // folder and 1000 ms. A null folder is read as none, and a debounce of 0 is kept without
  // clamping. Text that is not JSON, a value of the wrong type, or a top-level array gives the
  // default-constructed config.
  const Case cases[] = {
      {R"({"is_enabled":true,"watched_directory_path":"/a","debounce_ms":1500.9})", {true, u"/a"_s, 1500}},
      {R"({"is_enabled":true})", {true, std::nullopt, 1000}},
      {R"({"watched_directory_path":null,"debounce_ms":0})", {false, std::nullopt, 0}},
      {"not json", {}},
      {R"({"is_enabled":"yes"})", {}},
      {R"({"debounce_ms":"10"})", {}},
      {"[1,2]", {}},
  };
  for (const Case& c : cases) {
    SlicerWatcherService service(clock_);
    // A different config is saved first, so a broken file is shown to yield defaults rather than
    // keep these earlier values.
    service.saveConfig({true, QStringLiteral("/previous"), 77});
    writeConfigFile(c.json);
    EXPECT_EQ(service.loadConfig(), c.expected) << c.json;
  }
}

TEST_F(SlicerWatcherConfigTest, MissingFileKeepsTheCurrentConfiguration) {
  SlicerWatcherService service(clock_);
  service.saveConfig({true, QStringLiteral("/kept"), 300});
  ASSERT_TRUE(QFile::remove(SlicerWatcherService::configFilePath()));
  // A missing file, unlike a broken one, leaves the current config as it was.
  EXPECT_EQ(service.loadConfig(), (SlicerWatcherConfig{true, QStringLiteral("/kept"), 300}));
}

TEST_F(SlicerWatcherConfigTest, WithoutAppDataTheFileStaysInOneUserFolder) {
  QTemporaryDir configHome;
  const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
  qunsetenv("APPDATA");

  const QString first = SlicerWatcherService::configFilePath();
  EXPECT_EQ(first, SlicerWatcherService::configFilePath());
  // Without APPDATA the path is XDG_CONFIG_HOME/Plivan/plivan_slicer_watch.json, and repeated
  // calls give the same path.
  EXPECT_EQ(first, configHome.path() + u"/Plivan/plivan_slicer_watch.json"_s);
  SlicerWatcherService(clock_).saveConfig({true, QStringLiteral("/x"), 400});
  EXPECT_EQ(SlicerWatcherService(clock_).loadConfig(),
            (SlicerWatcherConfig{true, QStringLiteral("/x"), 400}));

  // Restores XDG_CONFIG_HOME, and removes it again if it was unset before the test.
  qputenv("XDG_CONFIG_HOME", savedHome);
  if (savedHome.isNull()) qunsetenv("XDG_CONFIG_HOME");
}

TEST(SlicerWatcherCopyWith, KeepsDebounceAndFolderWhenNoneGiven) {
  const SlicerWatcherConfig base{false, QStringLiteral("/a"), 2000};
  // copyWith always keeps the debounce; the folder is kept when none is given and replaced when
  // one is.
  EXPECT_EQ(base.copyWith(true), (SlicerWatcherConfig{true, QStringLiteral("/a"), 2000}));
  EXPECT_EQ(base.copyWith(false, QStringLiteral("/b")),
            (SlicerWatcherConfig{false, QStringLiteral("/b"), 2000}));
}

TEST(SlicerWatcherFilter, OnlyFinishedSlicerOutputsAreSupported) {
  struct Case {
    const char* path;
    bool supported;
  };
  // Extensions match regardless of case, and the double extension .gcode.3mf is accepted. Names
  // ending in temporary-download suffixes are rejected, as are file names starting with '.' or
  // '~', but a dotted folder in the path does not matter; ".ggx" is not taken for ".gx".
  const Case cases[] = {
      {"/out/Part.GCODE", true},     {"/out/a.gcode.3mf", true},  {"/out/a.3mf", true},
      {"/out/a.bgcode", true},       {"/out/a.gx", true},         {"/out/a.stl", false},
      {"/out/a.gcode.part", false},  {"/out/a.gcode.tmp", false}, {"/out/a.gcode.crdownload", false},
      {"/out/.hidden.gcode", false}, {"/out/~lock.gcode", false}, {"/out/readme.txt", false},
      {"/.dir/visible.gcode", true}, {"/out/KUTU.GX", true},      {"/out/a.ggx", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlicerWatcherService::isSupportedFile(QString::fromUtf8(c.path)), c.supported) << c.path;
  }
}

// The watch offers every slicer output the import reads, by the same list, and nothing the
// calculator would then refuse.
TEST(SlicerWatcherFilter, OffersTheImportsSlicerOutputs) {
  QStringList offered;
  // For every import extension, the upper-case and lower-case names must be treated alike. Every
  // extension must be importable even when the watch does not offer it, and the offered ones are
  // collected in registry order.
  for (const ImportFileFormat& format : ImportFormatRegistry::formats()) {
    for (const QString& extension : format.extensions) {
      const QString lower = u"/out/kutu."_s + extension;
      const QString upper = u"/out/KUTU."_s + extension.toUpper();
      EXPECT_EQ(SlicerWatcherService::isSupportedFile(upper), SlicerWatcherService::isSupportedFile(lower))
          << extension.toStdString();
      if (SlicerWatcherService::isSupportedFile(lower)) offered << extension;
      EXPECT_TRUE(ImportFormatRegistry::isImportable(upper)) << extension.toStdString();
    }
  }
  EXPECT_EQ(offered, (QStringList{u"gcode"_s, u"3mf"_s, u"bgcode"_s, u"gx"_s}));
}

TEST(SlicerWatcherDebounce, DelayIsClampedToTenMsToTenSeconds) {
  // Values are clamped to the range 10 to 10000: 0 and −5 give 10, and 60000 gives 10000.
  const std::pair<qint64, int> cases[] = {{0, 10},    {-5, 10},       {10, 10},
                                          {500, 500}, {10000, 10000}, {60000, 10000}};
  for (const auto& [configured, used] : cases) {
    EXPECT_EQ(SlicerWatcherService::effectiveDebounceMs(configured), used) << configured;
  }
}

TEST(SlicerDetectedFileText, ShowsSizeInMebibytesAndWarningState) {
  // Fields are path, name, size in bytes and an optional warning; 1572864 / 1048576 = 1.5, shown
  // with the label "MB".
  SlicerDetectedFile file{u"/o/a.gcode"_s, u"a.gcode"_s, 1572864, std::nullopt};
  EXPECT_EQ(file.toString(), QStringLiteral("a.gcode (1.5 MB)"));
  EXPECT_FALSE(file.hasWarning());
  // A warning message that is present but empty does not count as a warning.
  file.warningMessage = QString();
  EXPECT_FALSE(file.hasWarning());
  // isError alone makes hasWarning true, and a non-empty message alone does too.
  file.isError = true;
  EXPECT_TRUE(file.hasWarning());
  EXPECT_TRUE((SlicerDetectedFile{u"/p"_s, u"p"_s, 0, QStringLiteral("x")}.hasWarning()));
}

}  // namespace
}  // namespace plivan
