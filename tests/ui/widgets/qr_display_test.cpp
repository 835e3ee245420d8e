#include "ui/widgets/qr_display.h"

#include <QTest>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(QrDisplayTest, SmallestVersionForByteModeAtLevelM) {
  // Byte-mode capacities at level M: version 1 holds 14 bytes, version 2 holds 26, version 6 106.
  struct Case {
    QString text;
    int version;
  };
  const Case cases[] = {
      {QString(14, QLatin1Char('a')), 1},  {QString(15, QLatin1Char('a')), 2},
      {QString(106, QLatin1Char('7')), 6},  // digits stay in byte mode
      {QString(7, QChar(0x015F)), 1},       // "ş" is two bytes: 14 bytes
      {QString(8, QChar(0x015F)), 2},
  };
  for (const Case& c : cases) {
    QrDisplay qr(c.text);
    EXPECT_EQ(qr.version(), c.version) << c.text.size();
    EXPECT_EQ(qr.modulesPerSide(), 17 + 4 * c.version);
    EXPECT_TRUE(qr.message().isEmpty());
  }
}

TEST(QrDisplayTest, DrawsModulesInsideTheMargin) {
  QrDisplay qr(QStringLiteral("PLIVAN"));
  ASSERT_EQ(qr.modulesPerSide(), 21);
  EXPECT_TRUE(qr.isDark(0, 0));  // finder pattern corner
  const QImage image = qr.grab().toImage();
  EXPECT_EQ(image.size(), QSize(180, 180));
  EXPECT_EQ(image.pixelColor(6, 90).rgb() & 0xFFFFFF, 0xFFFFFFu);  // margin
  EXPECT_EQ(image.pixelColor(14, 14).rgb() & 0xFFFFFF, 0u);        // first module
  const int last = 12 + 156 - 2;                                   // inside the last module
  EXPECT_EQ(image.pixelColor(last, 14).rgb() & 0xFFFFFF, 0u);
}

TEST(QrDisplayTest, EmptyAndTooLongTexts) {
  QrDisplay empty;
  EXPECT_EQ(empty.message(), QStringLiteral("Veri yok"));
  EXPECT_EQ(empty.version(), 0);

  QrDisplay tooLong(QString(2332, QLatin1Char('x')));  // version 40-M holds 2331 bytes
  EXPECT_EQ(tooLong.version(), 0);
  EXPECT_TRUE(tooLong.message().startsWith(QStringLiteral("QR oluşturulamadı: ")))
      << tooLong.message().toStdString();
  QrDisplay largest(QString(2331, QLatin1Char('x')));
  EXPECT_EQ(largest.version(), 40);
}

}  // namespace
}  // namespace plivan
