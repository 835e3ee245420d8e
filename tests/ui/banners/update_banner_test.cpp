/*
 * Tests the update banner host and the update settings card against an update service that reads a
 * signed manifest from the fixture's local servers, with a test clock as its time source. SetUp
 * clears the stored check time, snooze and auto-check choice, so each test starts from the
 * defaults. The tests check that Later hides the banner and a manual check brings it back, that a
 * Linux desktop only announces a release, and that the settings card shows the stored switch and
 * the status colour of each check result.
 */
#include "ui/banners/update_banner_host.h"
#include "ui/banners/update_card.h"
#include "ui/banners/update_settings_card.h"

#include "banner_test_tools.h"
#include "core/platform/secure_key_storage.h"
#include "core/update/update_manager.h"
#include "core/update/update_service.h"
#include "support/run_task.h"
#include "support/test_clock.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_switch.h"
#include "update_test_fixture.h"

#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using test::buttonNamed;
using test::runTask;

// The banner host and the settings card over a service that talks to local update servers.
class UpdateBannerTest : public test::UpdateServerFixture {
 protected:
  void SetUp() override {
    UpdateServerFixture::SetUp();
    for (const QString& key :
         {u"update_last_check_time"_s, u"update_snooze_until"_s, u"update_auto_check_enabled"_s}) {
      // The keys go before initialize(), so the service never reads values left by an earlier
      // test.
      runTask(store_.deleteKey(key));
    }
    runTask(service_.initialize());
    window_.resize(900, 600);
    window_.show();
  }

  // kod is compared with the running build, shown below as build 5: 6 is offered as a new release,
  // while 5 ends in the green status instead.
  void serveRelease(qint64 kod) {
    const nlohmann::ordered_json artifact = {
        {"url", (primary->baseUrl() + u"/indir/paket.zip"_s).toStdString()}, {"sha256", "ab"}, {"boyut", 10}};
    const nlohmann::ordered_json manifest = {{"surum", "2.0.0"},
                                             {"kod", kod},
                                             {"notlar", {"Yeni"}},
                                             {"windows", artifact},
                                             {"android", {{"arm64-v8a", artifact}}}};
    // The manifest is served with its signature, which is why a check costs two requests.
    serveSigned(*primary, QByteArray::fromStdString(manifest.dump()));
  }
  UpdateSettingsCard* loadedSettingsCard() {
    auto* card = new UpdateSettingsCard(service_, &window_);
    card->show();
    // The card loads its stored state asynchronously, so the wait uses real time, up to 5 s.
    EXPECT_TRUE(QTest::qWaitFor([card] { return card->isLoaded(); }, 5000));
    return card;
  }

  SecureKeyStorage store_;
  test::TestClock clock_;
  UpdateService service_{clock_, makeSecureUpdateKeyStore()};
  UpdateManager manager_;
  QWidget window_;
};

TEST_F(UpdateBannerTest, LaterHidesTheBannerAndCheckNowBringsItBack) {
  auto* host = new UpdateBannerHost(service_, manager_, &window_);
  EXPECT_FALSE(host->isVisible());
  serveRelease(6);
  // runTask waits for the check to finish; a value means a release was found and the host shows
  // its card.
  ASSERT_TRUE(runTask(service_.checkForUpdate(true)).has_value());
  ASSERT_TRUE(host->isVisible());
  ASSERT_NE(host->card(), nullptr);

  QTest::mouseClick(buttonNamed(host->card(), u"Sonra (24 saat sessiz)"_s), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([host] { return !host->isVisible(); }, 5000));
  // Later stores a snooze, so the banner stays away until it ends.
  EXPECT_TRUE(runTask(service_.isSnoozed()));

  UpdateSettingsCard* settings = loadedSettingsCard();
  QTest::mouseClick(settings->checkButton(), Qt::LeftButton);
  // A manual check from the settings card brings the banner back even while snoozed.
  ASSERT_TRUE(QTest::qWaitFor([host] { return host->isVisible(); }, 8000));
  const BottomMessage* notice = BottomMessage::current(settings);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), u"Yeni sürüm bulundu: v2.0.0"_s);
  EXPECT_EQ(settings->statusColor(), QColor(0x0F, 0x76, 0x6E));
}

TEST_F(UpdateBannerTest, LinuxDesktopShowsTheReleaseWithoutDownloading) {
  // The platform is set before the host is made, so the release is only announced.
  system = UpdatePlatform::linuxDesktop;
  applyEnvironment();
  const QString deb = primary->baseUrl() + u"/indir/plivan_2.0.0_amd64.deb"_s;
  const nlohmann::ordered_json manifest = {
      {"surum", "2.0.0"},
      {"kod", 6},
      {"notlar", {"Yeni"}},
      {"windows", {{"url", (primary->baseUrl() + u"/indir/paket.zip"_s).toStdString()}, {"sha256", "ab"}}},
      {"linux", {{"url", deb.toStdString()}, {"sha256", "cd"}}},
      {"android", {{"x86_64", {{"url", (primary->baseUrl() + u"/indir/p.apk"_s).toStdString()}}}}}};
  serveSigned(*primary, QByteArray::fromStdString(manifest.dump()));
  auto* host = new UpdateBannerHost(service_, manager_, &window_);
  ASSERT_TRUE(runTask(service_.checkForUpdate(true)).has_value());
  ASSERT_TRUE(host->isVisible());
  QCoreApplication::processEvents();
  const QStringList texts = test::visibleTexts(host->card());
  EXPECT_TRUE(texts.contains(u"İndirme adresi: "_s + deb)) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(u"• Yeni"_s));
  EXPECT_EQ(test::buttonTexts(host->card()).join(u'|').toStdString(), "Sonra (24 saat sessiz)");
  // Two hits: the manifest and its signature; nothing was downloaded.
  EXPECT_EQ(primary->totalHits(), 2) << "the manifest and its signature only";
}

TEST_F(UpdateBannerTest, SettingsCardShowsTheStoredSwitchAndTheCheckStatus) {
  UpdateSettingsCard* card = loadedSettingsCard();
  EXPECT_TRUE(card->panel()->isVisible());
  EXPECT_EQ(card->title(), u"Uygulama Güncellemeleri"_s);
  EXPECT_TRUE(card->autoCheckSwitch()->value());
  EXPECT_EQ(card->statusText(), u"Mevcut: v1.4.0 (Derleme #5)"_s);

  // The switch flips at once, but storing the choice is asynchronous, hence the poll below.
  QTest::mouseClick(card->autoCheckSwitch()->track(), Qt::LeftButton);
  EXPECT_FALSE(card->autoCheckSwitch()->value());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !runTask(service_.isAutoCheckEnabled()); }, 3000));
  EXPECT_FALSE(loadedSettingsCard()->autoCheckSwitch()->value()) << "a new card reads the stored choice";

  serveRelease(5);
  QTest::mouseClick(card->checkButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([card] { return !card->checkButton()->isBusy(); }, 8000));
  EXPECT_EQ(card->statusText(), service_.statusMessage());
  EXPECT_EQ(card->statusColor(), QColor(0x15, 0x80, 0x3D));

  // Both the primary and the fallback server fail, so the fallback cannot save the check and it
  // ends in an error.
  primary->route(u"/indir/surum.json"_s, {500, "yok", "text/plain", true});
  fallback->route(u"/indir/surum.json"_s, {500, "yok", "text/plain", true});
  QTest::mouseClick(card->checkButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([card] { return !card->checkButton()->isBusy(); }, 8000));
  EXPECT_EQ(service_.checkStatus(), UpdateCheckStatus::error);
  EXPECT_EQ(card->statusColor(), QColor(0xDC, 0x26, 0x26));
}

}  // namespace
}  // namespace plivan
