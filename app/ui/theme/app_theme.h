#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace plivan {

// The one light look of the program: colours that carry meaning, the three font roles and the
// application-wide style sheet every screen inherits.
class AppTheme {
 public:
  static QColor primary() { return QColor(0x0F, 0x76, 0x6E); }
  static QColor primaryDark() { return QColor(0x11, 0x5E, 0x59); }
  static QColor primarySoft() { return QColor(0xE6, 0xF4, 0xF1); }
  static QColor error() { return QColor(0xDC, 0x26, 0x26); }
  static QColor success() { return QColor(0x15, 0x80, 0x3D); }
  static QColor warning() { return QColor(0xD9, 0x77, 0x06); }
  static QColor background() { return QColor(0xF4, 0xF6, 0xF8); }
  static QColor border() { return QColor(0xE3, 0xE7, 0xEC); }
  static QColor surface() { return QColor(Qt::white); }
  static QColor text() { return QColor(0x1F, 0x29, 0x33); }
  static QColor textMuted() { return QColor(0x61, 0x6E, 0x7C); }
  static QColor disabledFill() { return QColor(0xEE, 0xF1, 0xF4); }

  // Family names as registered from the embedded fonts (system fallbacks when missing).
  static QString bodyFamily();
  static QString titleFamily();
  static QString monoFamily();

  static QFont bodyFont(int pixelSize = 14, QFont::Weight weight = QFont::Normal);
  static QFont titleFont(int pixelSize = 18, QFont::Weight weight = QFont::Bold);
  static QFont monoFont(int pixelSize = 14, QFont::Weight weight = QFont::Normal);

  // Registers the embedded fonts once; true when all of them loaded.
  static bool loadFonts();
  static QString styleSheet();
  // Fonts, palette, default font and style sheet for the whole application, and the behaviour its
  // controls share (value controls take the mouse wheel only with the keyboard focus).
  static void lightTheme(QApplication& app);
};

}  // namespace plivan
