/*
 * Checks that the theme's bundled fonts load and resolve under their expected family names, and
 * that every icon of the set is embedded and draws visible ink. loadFonts must succeed before the
 * family and font checks mean anything.
 */
#include "ui/theme/app_theme.h"

#include "ui/widgets/plivan_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(AppThemeTest, EmbeddedFontsRegisterUnderTheirFamilies) {
  ASSERT_TRUE(AppTheme::loadFonts());
  EXPECT_EQ(AppTheme::bodyFamily(), QStringLiteral("Inter"));
  EXPECT_EQ(AppTheme::titleFamily(), QStringLiteral("Plus Jakarta Sans"));
  EXPECT_EQ(AppTheme::monoFamily(), QStringLiteral("DM Mono"));
  // QFontInfo reports the font actually matched, so this fails if the family silently fell back to
  // a system font even when the family name is right.
  EXPECT_EQ(QFontInfo(AppTheme::monoFont()).family(), QStringLiteral("DM Mono"));
  EXPECT_TRUE(QFontInfo(AppTheme::monoFont()).fixedPitch());
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/plivan/logo/plivan-simge.svg")));
}

TEST(AppThemeTest, EveryIconOfTheSetIsEmbeddedAndDraws) {
  const char* const names[] = {
      "agirlik",   "ayarlar",  "bilgi",  "bulut-esitleme", "disa-aktar", "donanim",  "duzenle",   "ekle",
      "elektrik",  "filament", "gecmis", "hata-payi",      "hesap",      "hesapla",  "ice-aktar", "ileri",
      "iscilik",   "kapat",    "kargo",  "kaydet",         "kilit",      "komisyon", "olcu",      "onay",
      "profiller", "saat",     "sil",    "teklif-pdf",     "uyari",      "yazici",   "yenile"};
  // Pinning the count keeps an icon from dropping out of the list unnoticed.
  EXPECT_EQ(std::size(names), 31u);
  for (const char* name : names) {
    const QPixmap pixmap = PlivanIcon::pixmap(QLatin1String(name), 24, Qt::black);
    ASSERT_FALSE(pixmap.isNull()) << name;
    const QImage image = pixmap.toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      // A pixel counts as ink when its alpha is above 128. More than 20 of the 576 pixels at 24x24
      // rules out a blank or fully transparent rendering.
      for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    EXPECT_GT(inked, 20) << name;
  }
}

}  // namespace
}  // namespace plivan
