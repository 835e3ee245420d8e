/*
 * Tests PlivanTextField's numeric filtering, its silent setText, its box height per line count,
 * and its read-only and password modes. Each field is built from an Options struct, and numeric()
 * prepares the digit-only form with a TL suffix.
 */
#include "ui/widgets/plivan_text_field.h"

#include "ui/theme/app_theme.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace plivan {
namespace {

PlivanTextField::Options numeric() {
  PlivanTextField::Options options;
  options.numeric = true;
  options.suffix = QStringLiteral("TL");
  return options;
}

TEST(PlivanTextFieldTest, NumericModeTakesOnlyDigitsPointAndComma) {
  struct Case {
    const char* start;
    const char* typed;
    const char* expected;
  };
  // When typing, each key is filtered on its own. So "-3" keeps "3" and "1e5" keeps "15", while
  // point and comma are both accepted, even together as in "1.000,25".
  const Case cases[] = {
      {"", "12,5", "12,5"}, {"", "12.5", "12.5"}, {"12", "a", "12"}, {"12", "-", "12"},
      {"", "-3", "3"},      {"", "1e5", "15"},    {"7", " ", "7"},   {"", "1.000,25", "1.000,25"},
  };
  for (const Case& c : cases) {
    PlivanTextField field(QStringLiteral("Fiyat"), QString::fromUtf8(c.start), numeric());
    // The cursor is placed at the end so typed keys append to the start text.
    field.lineEdit()->setCursorPosition(static_cast<int>(std::strlen(c.start)));
    QTest::keyClicks(field.lineEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.expected)) << c.start << " + " << c.typed;
  }
}

TEST(PlivanTextFieldTest, NumericPasteOfForeignTextIsRefusedAndMonoFontUsed) {
  PlivanTextField field(QStringLiteral("Fiyat"), QStringLiteral("5"), numeric());
  field.lineEdit()->selectAll();
  // A whole insertion containing any foreign character is refused outright, unlike typing, where
  // the valid characters survive.
  field.lineEdit()->insert(QStringLiteral("-12a"));
  EXPECT_EQ(field.text(), QStringLiteral("5"));
  EXPECT_EQ(QFontInfo(field.lineEdit()->font()).family(), AppTheme::monoFamily());
  EXPECT_EQ(field.suffix(), QStringLiteral("TL"));
}

TEST(PlivanTextFieldTest, TypingReportsChangesButSetTextDoesNot) {
  PlivanTextField field(QStringLiteral("Not"));
  QSignalSpy spy(&field, &PlivanTextField::changed);
  // setText emits nothing; a later keystroke reports the full text, including the preset part.
  field.setText(QStringLiteral("hazır"));
  EXPECT_EQ(spy.count(), 0);
  QTest::keyClicks(field.lineEdit(), QStringLiteral("x"));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("hazırx"));
}

TEST(PlivanTextFieldTest, BoxHeightFollowsTheLineCount) {
  struct Case {
    int lines;
    int height;
  };
  // Heights are 44 for one line, 72 for two and 120 for four. Any field with more than one line
  // has no QLineEdit.
  for (const Case c : {Case{1, 44}, Case{2, 72}, Case{4, 120}}) {
    PlivanTextField::Options options;
    options.lines = c.lines;
    PlivanTextField field(QStringLiteral("Açıklama"), {}, options);
    EXPECT_EQ(field.box()->height(), c.height) << c.lines;
    EXPECT_EQ(field.lineEdit() == nullptr, c.lines > 1);
  }
}

TEST(PlivanTextFieldTest, ReadOnlyAndObscuredBoxes) {
  PlivanTextField::Options options;
  options.readOnly = true;
  options.obscured = true;
  PlivanTextField field(QStringLiteral("Şifre"), QStringLiteral("gizli"), options);
  // Keys typed into a read-only field leave the text unchanged.
  QTest::keyClicks(field.lineEdit(), QStringLiteral("abc"));
  EXPECT_EQ(field.text(), QStringLiteral("gizli"));
  EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(field.box()->property("readOnly").toBool());
}

}  // namespace
}  // namespace plivan
