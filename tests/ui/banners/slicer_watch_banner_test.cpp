/*
 * Tests the slicer-watch banner against a real watcher on a temporary folder, timed by a test
 * clock. Each test writes a file of a chosen size into the folder and moves the clock until the
 * banner appears, then checks what the banner shows and what its buttons do. The checks cover the
 * normal offer and its handover to the file intake, dismissal, the warning for an oversize file,
 * and the stacked layout at narrow widths.
 */
#include "ui/banners/slicer_watch_banner.h"

#include "banner_test_tools.h"
#include "core/file_import/message_channel.h"
#include "core/file_import/shared_file_service.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "support/test_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using test::buttonNamed;
using test::buttonTexts;
using test::visibleTexts;

// A real watch on a temp folder feeds the banner; the banner lives in a window of its own.
class SlicerWatchBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appData_.isValid() && folder_.isValid());
    savedAppData_ = qgetenv("APPDATA");
    // Anything kept under APPDATA during a test goes to a temporary folder; TearDown puts the old
    // value back.
    qputenv("APPDATA", QFile::encodeName(appData_.path()));
    watcher_.saveConfig({true, folder_.path(), 10});
    ASSERT_TRUE(watcher_.startWatching(folder_.path()));
    // The window is the banner's parent and deletes it; the window must be shown for isVisible()
    // to become true.
    banner_ = new SlicerWatchBanner(watcher_, intake_, &window_);
    window_.resize(900, 300);
    banner_->resize(900, 200);
    window_.show();
  }
  void TearDown() override {
    watcher_.stopWatching();
    qputenv("APPDATA", savedAppData_);
  }

  void detect(const QString& name, qint64 size) {
    QFile file(QDir(folder_.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the size matters here, so the file is grown without writing content, e.g. 1572864
    // bytes.
    ASSERT_TRUE(file.resize(size));
    file.close();
    ASSERT_TRUE(clock_.advanceUntil(
        [this] {
          QCoreApplication::processEvents();
          return banner_->isVisible();
        },
        std::chrono::milliseconds(8000)));
  }

  QTemporaryDir appData_;
  QTemporaryDir folder_;
  QByteArray savedAppData_;
  test::TestClock clock_;
  // Declared after clock_, so it is built after the clock and destroyed before it.
  SlicerWatcherService watcher_{clock_};
  SharedFileService intake_{MessageChannel::unanswered(SharedFileService::kChannelName)};
  QWidget window_;
  SlicerWatchBanner* banner_ = nullptr;
};

TEST_F(SlicerWatchBannerTest, NewFileIsOfferedAndHandedToTheCalculator) {
  EXPECT_FALSE(banner_->isVisible());
  detect(u"kedi.gcode"_s, 1572864);
  const QStringList texts = visibleTexts(banner_);
  EXPECT_TRUE(texts.contains(u"Yeni Dilimleme Dosyası Algılandı"_s)) << texts.join(u'|').toStdString();
  // 1572864 is 1.5 × 1048576, shown with one decimal.
  EXPECT_TRUE(texts.contains(u"kedi.gcode (1.5 MB)"_s)) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(
      u"Dilimleyicinizden yeni bir çıktı kaydedildi. Hesap formunu doldurmak için aktarabilir veya yoksayabilirsiniz."_s));
  // Texts come in layout order, so Ignore sits left of the handover button.
  EXPECT_EQ(buttonTexts(banner_), (QStringList{u"Yoksay"_s, u"Hesapla'ya Aktar"_s}));
  EXPECT_FALSE(banner_->isWarning());

  QSignalSpy received(&intake_, &SharedFileService::onFileReceived);
  QSignalSpy calculator(banner_, &SlicerWatchBanner::calculatorRequested);
  QTest::mouseClick(buttonNamed(banner_, u"Hesapla'ya Aktar"_s), Qt::LeftButton);
  ASSERT_EQ(received.size(), 1);
  // The intake receives the full path of the detected file.
  EXPECT_EQ(received[0][0].toString(), QDir(folder_.path()).filePath(u"kedi.gcode"_s));
  EXPECT_EQ(calculator.size(), 1);
  EXPECT_FALSE(banner_->isVisible());
  // Handing the file over also clears the watcher's pending detection, as Ignore does below.
  EXPECT_FALSE(watcher_.detectedFile().has_value());
}

TEST_F(SlicerWatchBannerTest, IgnoreDismissesTheOffer) {
  detect(u"vazo.bgcode"_s, 2048);
  QTest::mouseClick(buttonNamed(banner_, u"Yoksay"_s), Qt::LeftButton);
  EXPECT_FALSE(banner_->isVisible());
  EXPECT_FALSE(watcher_.detectedFile().has_value());
}

TEST_F(SlicerWatchBannerTest, TooLargeFileShowsTheWarningVariant) {
  // One byte over the limit is enough to choose the warning variant.
  detect(u"dev.gcode"_s, SlicerWatcherService::kSizeLimitBytes + 1);
  EXPECT_TRUE(banner_->isWarning());
  const QStringList texts = visibleTexts(banner_);
  EXPECT_TRUE(texts.contains(u"Dilimleme Dosyası Uyarısı"_s));
  EXPECT_TRUE(texts.contains(u"Dosya çok büyük (>150 MB), atlandı: dev.gcode"_s))
      << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(
      u"Bu dosya otomatik aktarılamadı. Dilimleyiciden tekrar kaydetmeyi veya elle dosya seçmeyi deneyebilirsiniz."_s));
  // The warning offers only a close button.
  EXPECT_EQ(buttonTexts(banner_), QStringList{u"Kapat"_s});
  QTest::mouseClick(buttonNamed(banner_, u"Kapat"_s), Qt::LeftButton);
  EXPECT_FALSE(banner_->isVisible());
}

TEST_F(SlicerWatchBannerTest, NarrowWindowStacksFullWidthButtonsUnderTheText) {
  detect(u"kutu.gx"_s, 4096);
  // 639 stacks and 640 does not, so the switch lies at a banner width of 640; the order also
  // checks both directions of change.
  const struct {
    int width;
    bool stacked;
  } cases[] = {{639, true}, {640, false}, {500, true}, {900, false}};
  for (const auto& c : cases) {
    banner_->resize(c.width, banner_->height());
    // Lets the resize event reach the banner so it can lay itself out again before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(banner_->isStacked(), c.stacked) << c.width;
    const auto buttons = test::visibleButtons(banner_);
    ASSERT_EQ(buttons.size(), 2);
    for (const PlivanButton* button : buttons) EXPECT_EQ(button->isFullWidth(), c.stacked) << c.width;
  }
}

}  // namespace
}  // namespace plivan
