/*
 * Drives the banner, bottom message and dialog widgets inside windows that are actually shown. The
 * tests check that a hidden banner takes no layout space, that bottom messages replace each other
 * and time out, that a message which goes leaves no pixels on screen, and that a non-dismissible
 * dialog ignores Escape and close. Timing depends on a running event loop through QTest::qWait and
 * qWaitFor.
 */
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_banner.h"
#include "ui/widgets/plivan_dialog.h"

#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(PlivanBannerTest, HiddenBannerTakesNoSpace) {
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  // Zero margins and spacing make the content's y equal the banner's height exactly, and 0 while
  // the banner is hidden.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* banner = new PlivanBanner(QColor(0xD9, 0x77, 0x06), QStringLiteral("uyari"));
  banner->setTitle(QStringLiteral("Yeni dosya"));
  auto* content = new QLabel(QStringLiteral("içerik"));
  column->addWidget(banner);
  column->addWidget(content, 1);
  page.resize(600, 400);
  page.show();
  // The banner starts hidden even though its page is shown, so the content sits at the very top.
  EXPECT_EQ(content->y(), 0);
  banner->show();
  // activate recomputes the layout at once instead of waiting for the event loop; above 40 shows
  // the banner now takes real height.
  column->activate();
  EXPECT_GT(content->y(), 40);
}

TEST(BottomMessageTest, ShowsReplacesAndDisappears) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  QLabel child(&window);
  // The message is requested for a child label but is found through the top-level window. Its
  // 60-second timeout keeps it alive through these checks, and a y above 500 in a 600-high window
  // places it at the bottom.
  BottomMessage* first = BottomMessage::showError(&child, QStringLiteral("Kaydedilemedi"), 60000);
  EXPECT_EQ(BottomMessage::current(&window), first);
  EXPECT_EQ(first->kind(), BottomMessage::Kind::error);
  EXPECT_GT(first->y(), 500);

  // Showing a second message replaces the first. Its 30 ms timeout lets it vanish well within the
  // 2000 ms wait below.
  BottomMessage* second = BottomMessage::showSuccess(&window, QStringLiteral("Kaydedildi"), 30);
  EXPECT_EQ(BottomMessage::current(&window), second);
  EXPECT_EQ(second->text(), QStringLiteral("Kaydedildi"));
  // The mask drops alpha so only the RGB of the success colour is compared.
  EXPECT_EQ(BottomMessage::colorFor(second->kind()).rgb() & 0xFFFFFF, 0x15803Du);
  EXPECT_TRUE(QTest::qWaitFor([&] { return BottomMessage::current(&window) == nullptr; }, 2000));
}

// The window's own pixels (what the platform shows), not a fresh rendering: a message that goes
// must leave nothing of itself or its shadow behind.
TEST(BottomMessageTest, LeavesNoTraceWhenItGoes) {
  const QColor background(0xF4, 0xF6, 0xF8);
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, background);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  BottomMessage* message = BottomMessage::showSuccess(&window, QStringLiteral("Kaydedildi"), 200);
  // The 40-pixel margin covers the shadow; clipping to the window keeps the scan inside grabbed
  // pixels. The rectangle is taken while the message still exists.
  const QRect around = message->geometry().adjusted(-40, -40, 40, 40) & window.rect();
  // The short wait lets the paint reach the screen before the grab.
  QTest::qWait(50);
  const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
  // Proving the message was visible first is what makes a clean after-image meaningful.
  ASSERT_NE(shown.pixelColor(message->geometry().center()), background);  // it was drawn
  EXPECT_TRUE(QTest::qWaitFor([&] { return BottomMessage::current(&window) == nullptr; }, 2000));
  // Waits again so the repaint after the message goes is on screen before grabbing.
  QTest::qWait(50);
  const QImage after = window.screen()->grabWindow(window.winId()).toImage();
  int stale = 0;
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) {
      if (after.pixelColor(x, y) != background) ++stale;
    }
  }
  EXPECT_EQ(stale, 0) << "pixels left in " << around.x() << "," << around.y() << " " << around.width() << "x"
                      << around.height();
}

TEST(PlivanDialogTest, NonDismissibleDialogClosesOnlyThroughItsButtons) {
  PlivanDialog dialog(QStringLiteral("Stok yetersiz"), QStringLiteral("uyari"));
  dialog.setMessage(QStringLiteral("Makarada yeterli filament yok."));
  dialog.addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  // A custom result code, 7, lets the test tell this button's close apart from a rejection.
  PlivanButton* go = dialog.addButton(QStringLiteral("Yine de kaydet"), PlivanButtonType::primary, 7);
  dialog.setDismissible(false);
  dialog.show();
  // With dismissal off, both Escape and close() are ignored and the dialog stays visible.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 7);

  // A dialog keeps its default dismissible behaviour, so Escape closes it.
  PlivanDialog plain(QStringLiteral("Bilgi"));
  plain.show();
  QTest::keyClick(&plain, Qt::Key_Escape);
  EXPECT_FALSE(plain.isVisible());
}

}  // namespace
}  // namespace plivan
