/*
 * Tests the update card on its own with a real update manager. The card's update button starts the
 * manager's update, and Later only counts calls. The tests cover the byte formatting, the idle
 * card with notes and two choices, the announce-only card for Linux desktops, the narrow stacked
 * order, and a failed download with retry. recordStates logs what the card showed at each progress
 * state, so the test can check states that pass too quickly to observe by polling.
 */
#include "ui/banners/update_card.h"

#include "banner_test_tools.h"
#include "core/update/update_manager.h"

#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;
using test::buttonNamed;
using test::buttonTexts;
using test::visibleTexts;

TEST(UpdateCardFormatBytes, PicksTheUnitByTheByteCount) {
  // Negatives clamp to 0 B. Below 1048576 bytes the unit is KB with one decimal: 1 gives 0.0 and
  // 1023 gives 1.0 after rounding, and 1048575 gives 1024.0 KB. 1048576 starts MB, and 157286400
  // is 150 × 1048576.
  const std::pair<qint64, const char*> cases[] = {
      {-5, "0 B"},         {0, "0 B"},
      {1, "0.0 KB"},       {1023, "1.0 KB"},
      {1536, "1.5 KB"},    {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"}, {157286400, "150.0 MB"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(UpdateCard::formatBytes(bytes), QString::fromUtf8(text)) << bytes;
}

UpdateInfo release(QStringList notes) {
  UpdateInfo info;
  info.manifest.surum = u"2.1.0"_s;
  info.manifest.kod = 42;
  info.manifest.notlar = std::move(notes);
  // Not an allowed download address: the download fails at once, so the error state is real.
  info.artifact.url = u"http://127.0.0.1:9/yok.zip"_s;
  info.artifact.sha256 = u"ab"_s;
  return info;
}

class UpdateCardTest : public ::testing::Test {
 protected:
  UpdateCard* makeCard(const UpdateInfo& info, int width) {
    // The update callback keeps its own copy of the info and starts the manager with it. Later
    // only counts calls.
    card_ = new UpdateCard(
        info, [this, info] { manager_.startUpdate(info); }, [this] { ++laterCalls_; }, manager_, &window_);
    window_.resize(width, 400);
    card_->resize(width, 300);
    window_.show();
    // Lets the card lay itself out for the chosen width before the tests read it.
    QCoreApplication::processEvents();
    return card_;
  }
  // Records what the card showed at each progress state, after it rebuilt for that state.
  void recordStates() {
    // Slots run in connection order. The card connected its own handler when it was made, so this
    // one reads the rebuilt card. The card as context drops the connection when the card is
    // deleted.
    QObject::connect(&manager_, &UpdateManager::progressStateChanged, card_, [this] {
      // -1 records that the card had no progress bar in that state.
      seen_.push_back({manager_.progressState(), card_->notesShown(), card_->stateText(),
                       card_->progressBar() ? card_->progressBar()->maximum() : -1});
    });
  }
  bool waitForError() {
    // Real time, because the download failure comes from the network, not from a test clock.
    const bool failed =
        QTest::qWaitFor([this] { return manager_.progressState().state == UpdateState::error; }, 10000);
    QCoreApplication::processEvents();  // new children of a shown widget appear on the next pass
    return failed;
  }

  struct Seen {
    UpdateProgressState state;
    bool notesShown;
    QString stateText;
    int progressMaximum;
  };
  UpdateManager manager_;
  QWidget window_;
  UpdateCard* card_ = nullptr;
  int laterCalls_ = 0;
  std::vector<Seen> seen_;
};

TEST_F(UpdateCardTest, IdleCardShowsReleaseNotesAndTheTwoChoices) {
  makeCard(release({u"Daha hızlı içe aktarma"_s, u"PDF düzeltmeleri"_s}), 800);
  const QStringList texts = visibleTexts(card_);
  for (const QString& expected : {u"Yeni Sürüm Hazır: v2.1.0"_s, u"Derleme #42 • Tek dokunuşla güncelleme"_s,
                                  u"• Daha hızlı içe aktarma"_s, u"• PDF düzeltmeleri"_s}) {
    EXPECT_TRUE(texts.contains(expected))
        << expected.toStdString() << " in " << texts.join(u'|').toStdString();
  }
  EXPECT_TRUE(card_->notesShown());
  EXPECT_EQ(buttonTexts(card_), (QStringList{u"Sonra (24 saat sessiz)"_s, u"Şimdi Güncelle"_s}));

  QTest::mouseClick(buttonNamed(card_, u"Sonra (24 saat sessiz)"_s), Qt::LeftButton);
  EXPECT_EQ(laterCalls_, 1);
}

// A Linux desktop only learns that a release exists: its notes, and where to fetch the package
// when the manifest names one; nothing to download or install from the banner.
TEST_F(UpdateCardTest, AnnouncedReleaseOffersNoInstall) {
  struct Case {
    const char* name;
    QString url;
    int width;
  };
  const Case cases[] = {
      {"with a package address", u"https://api.plivan.app/indir/plivan_2.1.0_amd64.deb"_s, 800},
      {"without an address", {}, 800},
      {"narrow", u"https://api.plivan.app/indir/plivan_2.1.0_amd64.deb"_s, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateInfo info = release({u"Daha hızlı içe aktarma"_s});
    info.delivery = UpdateDelivery::announce;
    // An empty URL leaves the address line out, as the check below expects.
    info.artifact = {c.url, {}};
    makeCard(info, c.width);
    const QStringList texts = visibleTexts(card_);
    for (const QString& expected :
         {u"Yeni Sürüm Hazır: v2.1.0"_s, u"Derleme #42 • Paket yöneticinizle güncelleyin"_s,
          u"• Daha hızlı içe aktarma"_s}) {
      EXPECT_TRUE(texts.contains(expected))
          << expected.toStdString() << " in " << texts.join(u'|').toStdString();
    }
    EXPECT_FALSE(texts.contains(u"Derleme #42 • Tek dokunuşla güncelleme"_s));
    EXPECT_EQ(texts.contains(u"İndirme adresi: "_s + c.url), !c.url.isEmpty())
        << texts.join(u'|').toStdString();
    EXPECT_EQ(buttonTexts(card_).join(u'|').toStdString(), "Sonra (24 saat sessiz)");

    laterCalls_ = 0;
    QTest::mouseClick(buttonNamed(card_, u"Sonra (24 saat sessiz)"_s), Qt::LeftButton);
    EXPECT_EQ(laterCalls_, 1);
    // Later on an announced release starts nothing: the progress state stays at its default.
    EXPECT_EQ(manager_.progressState(), UpdateProgressState{}) << "nothing started";
    // Each case makes a new card in the same window, so the old one goes first and only one card
    // is shown.
    delete card_;
  }
}

TEST_F(UpdateCardTest, NarrowCardStacksUpdateNowFirst) {
  makeCard(release({}), 420);
  // An empty note list hides the notes area.
  EXPECT_FALSE(card_->notesShown());
  EXPECT_TRUE(card_->isStacked());
  EXPECT_EQ(buttonTexts(card_), (QStringList{u"Şimdi Güncelle"_s, u"Sonra (24 saat sessiz)"_s}));
  for (const PlivanButton* button : test::visibleButtons(card_)) EXPECT_TRUE(button->isFullWidth());

  card_->resize(500, card_->height());
  QCoreApplication::processEvents();
  // At 500 the buttons sit side by side again, with Later first, so the stacking width lies
  // between 420 and 500.
  EXPECT_EQ(buttonTexts(card_), (QStringList{u"Sonra (24 saat sessiz)"_s, u"Şimdi Güncelle"_s}));
}

TEST_F(UpdateCardTest, FailedDownloadOffersRetryWhichStartsAgainFromZero) {
  makeCard(release({u"Not"_s}), 800);
  recordStates();
  QTest::mouseClick(buttonNamed(card_, u"Şimdi Güncelle"_s), Qt::LeftButton);
  ASSERT_TRUE(waitForError());

  ASSERT_GE(seen_.size(), 2u);
  EXPECT_EQ(seen_.front().state.state, UpdateState::downloading);
  EXPECT_FALSE(seen_.front().notesShown) << "notes stay hidden while downloading";
  // The text shows 0 percent because nothing has arrived yet.
  EXPECT_EQ(seen_.front().stateText, u"İndiriliyor: %0"_s);
  EXPECT_EQ(seen_.front().progressMaximum, 0) << "indeterminate while nothing arrived";

  const QString message = manager_.progressState().message;
  EXPECT_FALSE(message.isEmpty());
  EXPECT_EQ(card_->stateText(), message);
  // The notes come back once the download has failed.
  EXPECT_TRUE(card_->notesShown());
  EXPECT_EQ(buttonTexts(card_), QStringList{u"Tekrar Dene"_s});

  // Cleared so that only the states of the retry are recorded.
  seen_.clear();
  PlivanButton* retry = buttonNamed(card_, u"Tekrar Dene"_s);
  ASSERT_NE(retry, nullptr);
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(waitForError());
  ASSERT_GE(seen_.size(), 3u);
  // Retry first resets to idle, then starts downloading again from progress 0.
  EXPECT_EQ(seen_[0].state.state, UpdateState::idle);
  EXPECT_EQ(seen_[1].state.state, UpdateState::downloading);
  EXPECT_EQ(seen_[1].state.progress, 0.0);
  EXPECT_EQ(seen_[1].stateText, u"İndiriliyor: %0"_s);
}

}  // namespace
}  // namespace plivan
