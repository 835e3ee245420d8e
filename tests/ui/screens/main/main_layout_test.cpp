/*
 * Checks MainLayout against its navigation, banners, file intake and update check. Each test gets
 * a fixture that builds a fresh layout over its own SharedFileService. The layout is resized to
 * 1280×720 and shown before the test body runs. Screens are reached through setCurrentIndex or
 * through the sidebar and bottom-bar entries. Results are read back through currentIndex,
 * currentScreen and the visibility of the bars and banner slots. Waits with QTest::qWaitFor cover
 * the changes that land only after the event loop has run.
 */
#include "ui/screens/main/main_layout.h"

#include "core/file_import/message_channel.h"
#include "core/file_import/shared_file_service.h"
#include "ui/screens/main/coming_soon_page.h"
#include "ui/widgets/plivan_banner.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace plivan {
namespace {

class MainLayoutTest : public ::testing::Test {
 protected:
  // The members are declared in the order intake_, updateChecks_, layout_, so they are built in
  // that order. The layout can therefore take intake_ by reference, and its update-check lambda
  // always finds updateChecks_ already zeroed. Index 0 gets a PlivanTextField named "calculator"
  // as its screen, so the tests can find and type into it. Showing the layout at 1280 wide starts
  // every test in the wide, sidebar mode and lets the shown-only behaviour take effect.
  MainLayoutTest()
      : intake_(MessageChannel::unanswered(SharedFileService::kChannelName)),
        layout_(intake_, QStringLiteral("1.0.0"), [this] { ++updateChecks_; }) {
    layout_.setScreenFactory(0, [] {
      auto* calculator = new PlivanTextField(QStringLiteral("Baskı süresi"));
      calculator->setObjectName(QStringLiteral("calculator"));
      return calculator;
    });
    layout_.resize(1280, 720);
    layout_.show();
  }

  SharedFileService intake_;
  int updateChecks_ = 0;
  MainLayout layout_;
};

// The switch point is exactly 860 pixels: 860 and 1280 give the sidebar, while 859 and 700 give
// the bottom bar. The two bars are never visible together.
TEST_F(MainLayoutTest, SidebarFromEightHundredSixtyPixelsBottomBarBelow) {
  struct Case {
    int width;
    bool wide;
  };
  for (const Case c : {Case{860, true}, Case{859, false}, Case{1280, true}, Case{700, false}}) {
    layout_.resize(c.width, 720);
    EXPECT_EQ(layout_.isWide(), c.wide) << c.width;
    EXPECT_EQ(layout_.sidebar()->isVisible(), c.wide) << c.width;
    EXPECT_EQ(layout_.bottomBar()->isVisible(), !c.wide) << c.width;
  }
  // The width is checked back at full size, because the sidebar is hidden below 860.
  layout_.resize(1280, 720);
  EXPECT_EQ(layout_.sidebar()->width(), MainLayout::kSidebarWidth + 1);  // entries and the divider
}

// A QPointer turns null if the calculator widget is deleted. Surviving a visit to every other
// index therefore proves that index 0 reuses one widget, and the typed "3,5" proves its state is
// kept too.
TEST_F(MainLayoutTest, CalculatorKeepsItsInputsAcrossVisits) {
  auto* calculator = qobject_cast<PlivanTextField*>(layout_.currentScreen());
  ASSERT_NE(calculator, nullptr);
  QTest::keyClicks(calculator->lineEdit(), QStringLiteral("3,5"));
  const QPointer<QWidget> kept(calculator);
  for (int index : {5, 2, 3, 1, 0}) layout_.setCurrentIndex(index);
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(layout_.currentScreen(), kept.data());
  EXPECT_EQ(calculator->text(), QStringLiteral("3,5"));
}

// The factory is replaced for kHistoryIndex, yet the screen still comes out named "history_2". The
// layout therefore sets that object name itself rather than the factory.
TEST_F(MainLayoutTest, HistoryAndOrdersAreBuiltAnewOnEveryIndexChange) {
  int historyBuilds = 0;
  layout_.setScreenFactory(MainLayout::kHistoryIndex, [&] {
    ++historyBuilds;
    return new QLabel(QStringLiteral("geçmiş"));
  });
  layout_.setCurrentIndex(2);
  QPointer<QWidget> first = layout_.currentScreen();
  EXPECT_EQ(first->objectName(), QStringLiteral("history_2"));
  layout_.setCurrentIndex(0);
  // The old history screen is removed through a deferred delete. The QPointer only turns null once
  // the posted DeferredDelete events have been flushed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  layout_.setCurrentIndex(2);
  // One build on each of the two visits to index 2 gives a count of 2, so the widget is not
  // cached.
  EXPECT_EQ(historyBuilds, 2);
  EXPECT_EQ(layout_.currentScreen()->objectName(), QStringLiteral("history_2"));

  layout_.setCurrentIndex(3);
  EXPECT_EQ(layout_.currentScreen()->objectName(), QStringLiteral("orders_3"));
  // The comma operator runs setCurrentIndex(1) first and then takes currentScreen, so profiles
  // holds the screen at index 1. A trip to index 4 and back must return that same widget.
  const QPointer<QWidget> profiles = (layout_.setCurrentIndex(1), layout_.currentScreen());
  layout_.setCurrentIndex(4);
  layout_.setCurrentIndex(1);
  EXPECT_EQ(layout_.currentScreen(), profiles.data());
}

// An imported file switches the layout to index 0 from any other index, but only while the layout
// is shown.
TEST_F(MainLayoutTest, FileFromTheIntakeSelectsTheCalculator) {
  layout_.setCurrentIndex(5);
  intake_.importFile(QStringLiteral("/tmp/parca.gcode"));
  EXPECT_EQ(layout_.currentIndex(), 0);

  layout_.setCurrentIndex(4);
  layout_.hide();  // a layout that is no longer shown leaves the selection alone
  intake_.importFile(QStringLiteral("/tmp/parca.gcode"));
  EXPECT_EQ(layout_.currentIndex(), 4);
}

// Banners are set with no title and not shown. Their slots must then stay hidden and take no
// height, so the current screen starts at y 0. qWait(0) lets any queued layout work run before the
// checks.
TEST_F(MainLayoutTest, EmptyBannersTakeNoSpaceAndShownOnesDo) {
  auto* update = new PlivanBanner();
  auto* slicer = new PlivanBanner();
  layout_.setUpdateBanner(update);
  layout_.setSlicerBanner(slicer);
  QTest::qWait(0);
  EXPECT_FALSE(layout_.updateBannerSlot()->isVisible());
  EXPECT_FALSE(layout_.slicerBannerSlot()->isVisible());
  EXPECT_EQ(layout_.currentScreen()->mapTo(&layout_, QPoint(0, 0)).y(), 0);

  // Showing the slicer banner reveals its slot and pushes the screen down by more than 30 pixels.
  // Both changes are polled because they arrive through the event loop, and hiding the banner
  // hides the slot again.
  slicer->setTitle(QStringLiteral("Yeni dilimleyici dosyası"));
  slicer->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return layout_.slicerBannerSlot()->isVisible(); }));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return layout_.currentScreen()->mapTo(&layout_, QPoint(0, 0)).y() > 30; }));
  slicer->hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !layout_.slicerBannerSlot()->isVisible(); }));
}

// The six sidebar entries appear in index order, with the labels listed below. Clicking the last
// one selects index 5, checks that entry, and shows a ComingSoonPage titled with the same label.
TEST_F(MainLayoutTest, SidebarEntriesSelectAndLaterScreensSayTheyAreComing) {
  const auto entries = layout_.sidebar()->findChildren<QPushButton*>(QStringLiteral("sidebarEntry"));
  ASSERT_EQ(entries.size(), 6);
  const char* const labels[] = {"Hesapla", "Profiller", "Geçmiş", "Siparişler", "Hesap", "Ayarlar"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(entries[i]->text(), QString::fromUtf8(labels[i]));
  QTest::mouseClick(entries[5], Qt::LeftButton);
  EXPECT_EQ(layout_.currentIndex(), 5);
  EXPECT_TRUE(entries[5]->isChecked());
  auto* page = qobject_cast<ComingSoonPage*>(layout_.currentScreen());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), QStringLiteral("Ayarlar"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("comingSoonMessage"))->text(),
            QStringLiteral("Bu bölüm yakında kullanıma açılacak."));
  EXPECT_TRUE(layout_.versionLine().startsWith(QStringLiteral("SQLite Veritabanı • v")));
}

// A screen reader selects a destination through the accessibility bus: "Toggle" on an entry of
// the sidebar or of the bottom bar (the one action a checkable entry offers) must do what a click does.
TEST_F(MainLayoutTest, EntriesActivatedThroughAccessibilitySelectTheirDestination) {
  const auto side = layout_.sidebar()->findChildren<QPushButton*>(QStringLiteral("sidebarEntry"));
  const auto bottom = layout_.bottomBar()->findChildren<QToolButton*>(QStringLiteral("bottomEntry"));
  ASSERT_EQ(side.size(), 6);
  ASSERT_EQ(bottom.size(), 6);
  struct Case {
    QAbstractButton* entry;
    int index;
    bool wide;
  };
  const Case cases[] = {
      {side[1], 1, true},
      {side[4], 4, true},
      {bottom[2], 2, false},
      {bottom[5], 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry->text().toStdString());
    // The resize picks which bar is visible for the case. Resetting to index 0 makes each toggle a
    // real change of selection.
    layout_.resize(c.wide ? 1280 : 700, 720);
    layout_.setCurrentIndex(0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.entry);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), c.entry->text());
    ASSERT_NE(accessible->actionInterface(), nullptr);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(toggle));
    accessible->actionInterface()->doAction(toggle);
    // The toggle may be delivered asynchronously, so the index is polled for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout_.currentIndex() == c.index; }, 2000));
    EXPECT_TRUE(c.entry->isChecked());
  }
}

// The update callback fires once after the first frame. A later resize and repaint must not fire
// it again, which the 20 ms wait gives time to show.
TEST_F(MainLayoutTest, OneUpdateCheckAfterTheFirstFrame) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return updateChecks_ == 1; }));
  EXPECT_EQ(updateChecks_, 1);
  layout_.resize(900, 700);
  layout_.repaint();
  QTest::qWait(20);
  EXPECT_EQ(updateChecks_, 1);
}

}  // namespace
}  // namespace plivan
