#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_banner.h"
#include "ui/widgets/plivan_dialog.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(PlivanBannerTest, HiddenBannerTakesNoSpace) {
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* banner = new PlivanBanner(QColor(0xD9, 0x77, 0x06), QStringLiteral("uyari"));
  banner->setTitle(QStringLiteral("Yeni dosya"));
  auto* content = new QLabel(QStringLiteral("içerik"));
  column->addWidget(banner);
  column->addWidget(content, 1);
  page.resize(600, 400);
  page.show();
  EXPECT_EQ(content->y(), 0);
  banner->show();
  column->activate();
  EXPECT_GT(content->y(), 40);
}

TEST(BottomMessageTest, ShowsReplacesAndDisappears) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  QLabel child(&window);
  BottomMessage* first = BottomMessage::showError(&child, QStringLiteral("Kaydedilemedi"), 60000);
  EXPECT_EQ(BottomMessage::current(&window), first);
  EXPECT_EQ(first->kind(), BottomMessage::Kind::error);
  EXPECT_GT(first->y(), 500);

  BottomMessage* second = BottomMessage::showSuccess(&window, QStringLiteral("Kaydedildi"), 30);
  EXPECT_EQ(BottomMessage::current(&window), second);
  EXPECT_EQ(second->text(), QStringLiteral("Kaydedildi"));
  EXPECT_EQ(BottomMessage::colorFor(second->kind()).rgb() & 0xFFFFFF, 0x15803Du);
  QTRY_COMPARE_WITH_TIMEOUT(BottomMessage::current(&window), nullptr, 2000);
}

TEST(PlivanDialogTest, NonDismissibleDialogClosesOnlyThroughItsButtons) {
  PlivanDialog dialog(QStringLiteral("Stok yetersiz"), QStringLiteral("uyari"));
  dialog.setMessage(QStringLiteral("Makarada yeterli filament yok."));
  dialog.addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  PlivanButton* go = dialog.addButton(QStringLiteral("Yine de kaydet"), PlivanButtonType::primary, 7);
  dialog.setDismissible(false);
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 7);

  PlivanDialog plain(QStringLiteral("Bilgi"));
  plain.show();
  QTest::keyClick(&plain, Qt::Key_Escape);
  EXPECT_FALSE(plain.isVisible());
}

}  // namespace
}  // namespace plivan
