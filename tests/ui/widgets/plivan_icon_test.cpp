/*
 * Checks that a missing icon name yields an empty image yet keeps its widget's size and lets a
 * card still build its header. It also checks that icons are recoloured in a single colour and
 * that a card's header appears only when given a title.
 */
#include "ui/widgets/plivan_icon.h"

#include "ui/widgets/plivan_card.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(PlivanIconTest, MissingIconDrawsNothingAndDoesNotStopTheScreen) {
  PlivanCard card(QStringLiteral("Başlık"), QStringLiteral("boyle-bir-ikon-yok"));
  PlivanIcon icon(QStringLiteral("boyle-bir-ikon-yok"), 24);
  EXPECT_FALSE(icon.hasImage());
  EXPECT_TRUE(PlivanIcon::pixmap(QStringLiteral("boyle-bir-ikon-yok"), 24, Qt::red).isNull());
  icon.show();
  card.show();
  // Even with no image, the widget keeps its 24x24 size, so layouts around it do not shift.
  const QImage drawn = icon.grab().toImage();
  EXPECT_EQ(drawn.size(), QSize(24, 24));
  EXPECT_TRUE(card.hasHeader());
}

TEST(PlivanIconTest, IconIsRecolouredInOneColour) {
  const QImage image = PlivanIcon::pixmap(QStringLiteral("kaydet"), 48, QColor(0x0F, 0x76, 0x6E)).toImage();
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Anti-aliased edges mix colour with transparency, so only nearly opaque pixels are checked
      // for the exact tint.
      if (pixel.alpha() < 250) continue;
      ++opaque;
      EXPECT_EQ(pixel.rgb() & 0xFFFFFF, 0x0F766Eu) << x << "," << y;
    }
  }
  // Requiring more than 50 opaque pixels keeps a blank image from passing the colour loop
  // vacuously.
  EXPECT_GT(opaque, 50);
}

TEST(PlivanCardTest, CardWithoutTitleShowsOnlyTheContent) {
  PlivanCard plain;
  plain.addContent(new QLabel(QStringLiteral("içerik")));
  plain.show();
  EXPECT_FALSE(plain.hasHeader());
  PlivanCard titled(QStringLiteral("Maliyet"), QStringLiteral("hesapla"), QStringLiteral("Alt başlık"));
  titled.setTrailing(new QLabel(QStringLiteral("sağ")));
  titled.show();
  EXPECT_TRUE(titled.hasHeader());
  // The header adds height, so the titled card is taller than one holding only content.
  EXPECT_GT(titled.sizeHint().height(), plain.sizeHint().height());
}

}  // namespace
}  // namespace plivan
