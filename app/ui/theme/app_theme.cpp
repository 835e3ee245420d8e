/*
 * Sets up the application's look. It registers the bundled font files once, exposes their family
 * names and pixel-sized fonts, fills a style sheet template with theme colours and families, and
 * applies palette, font, sheet and wheel guard to the application. Family names start as fixed
 * defaults and are replaced by whatever each registered file reports, so a failed file leaves the
 * group's previous value. Every family accessor calls loadFonts first, so fonts and the style
 * sheet see the registered families even before lightTheme runs.
 */
#include "ui/theme/app_theme.h"

#include "ui/ui_logging.h"
#include "ui/widgets/wheel_guard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>

namespace plivan {

namespace {

// Defaults used when no file in a group loads. complete records whether every file registered.
struct LoadedFamilies {
  QString body = QStringLiteral("Inter");
  QString title = QStringLiteral("Plus Jakarta Sans");
  QString mono = QStringLiteral("DM Mono");
  bool complete = false;
};

// A function-local static, created on first use and shared by all callers.
LoadedFamilies& families() {
  static LoadedFamilies loaded;
  return loaded;
}

// Loads a file from the resource font folder. On failure it logs a warning, clears ok and returns
// an empty name; ok is never set back to true, so one failure marks the whole run.
QString registerFont(const QString& file, bool& ok) {
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/plivan/fontlar/") + file);
  const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (names.isEmpty()) {
    qCWarning(plivanUi) << "font could not be loaded:" << file;
    ok = false;
    return {};
  }
  return names.first();
}

// Colour as #RRGGBB, with no alpha.
QString hex(const QColor& c) {
  return c.name(QColor::HexRgb);
}

}  // namespace

bool AppTheme::loadFonts() {
  // The lambda runs only on the first call. Later calls return that first result without trying
  // the files again.
  static const bool loaded = [] {
    bool ok = true;
    LoadedFamilies& f = families();
    for (const char* file : {"Inter-Regular.ttf", "Inter-SemiBold.ttf"}) {
      // Each file that loads overwrites the body family, so the last successful file in the group
      // decides the name.
      if (const QString n = registerFont(QLatin1String(file), ok); !n.isEmpty()) f.body = n;
    }
    for (const char* file :
         {"PlusJakartaSans-Medium.ttf", "PlusJakartaSans-Bold.ttf", "PlusJakartaSans-ExtraBold.ttf"}) {
      if (const QString n = registerFont(QLatin1String(file), ok); !n.isEmpty()) f.title = n;
    }
    for (const char* file : {"DMMono-Regular.ttf", "DMMono-Medium.ttf"}) {
      if (const QString n = registerFont(QLatin1String(file), ok); !n.isEmpty()) f.mono = n;
    }
    f.complete = ok;
    return ok;
  }();
  return loaded;
}

QString AppTheme::bodyFamily() {
  loadFonts();
  return families().body;
}
QString AppTheme::titleFamily() {
  loadFonts();
  return families().title;
}
QString AppTheme::monoFamily() {
  loadFonts();
  return families().mono;
}

// Sizes are in pixels, not points, unlike the PDF fonts.
QFont AppTheme::bodyFont(int pixelSize, QFont::Weight weight) {
  QFont font(bodyFamily());
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

QFont AppTheme::titleFont(int pixelSize, QFont::Weight weight) {
  QFont font(titleFamily());
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

QFont AppTheme::monoFont(int pixelSize, QFont::Weight weight) {
  // Lists the mono family first and the body family second as the fallback, with a monospace style
  // hint.
  QFont font(monoFamily());
  // "₺" and other glyphs DM Mono lacks come from the body family.
  font.setFamilies({monoFamily(), bodyFamily()});
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setStyleHint(QFont::Monospace);
  return font;
}

QString AppTheme::styleSheet() {
  // %NAME% placeholders are filled below, colours as hex and families inside the quotes already in
  // the template.
  QString css = QStringLiteral(R"(
QWidget { color: %TEXT%; }
QMainWindow, QDialog, QWidget#plivanPage { background: %BG%; }
QToolTip { background: %TEXT%; color: white; border: none; padding: 6px 8px; border-radius: 6px; }
QLabel#plivanPageTitle { font-family: "%TITLE%"; font-size: 24px; font-weight: 800; }
QLabel[role="title"] { font-family: "%TITLE%"; font-size: 16px; font-weight: 700; }
QLabel[role="subtitle"], QLabel[role="help"] { color: %MUTED%; font-size: 13px; }
QLabel[role="fieldLabel"] { font-size: 13px; font-weight: 600; color: %TEXT%; }
QFrame#plivanCardPanel { background: white; border: 1px solid %BORDER%; border-radius: 12px; }
QFrame#plivanFieldBox { background: white; border: 1px solid #CBD2D9; border-radius: 10px; }
QFrame#plivanFieldBox[focused="true"] { border: 2px solid %PRIMARY%; }
QFrame#plivanFieldBox[readOnly="true"] { background: %DISABLED%; border-color: %BORDER%; }
QFrame#plivanFieldBox QLineEdit, QFrame#plivanFieldBox QPlainTextEdit {
  background: transparent; border: none; font-size: 14px; selection-background-color: %PRIMARYSOFT%;
  selection-color: %TEXT%; }
QFrame#plivanFieldBox QLabel[role="suffix"] { color: %MUTED%; font-weight: 600; }
QPushButton[kind] { min-height: 44px; max-height: 44px; border-radius: 10px; padding: 0 18px;
  font-family: "%BODY%"; font-size: 14px; font-weight: 600; }
QPushButton[kind="primary"] { background: %PRIMARY%; color: white; border: 1px solid %PRIMARY%; }
QPushButton[kind="primary"]:hover { background: %PRIMARYDARK%; border-color: %PRIMARYDARK%; }
QPushButton[kind="primary"]:disabled { background: #9FC7C3; border-color: #9FC7C3; }
QPushButton[kind="secondary"] { background: white; color: %TEXT%; border: 1px solid #CBD2D9; }
QPushButton[kind="secondary"]:hover { background: %BG%; }
QPushButton[kind="danger"] { background: white; color: %ERROR%; border: 1px solid %ERROR%; }
QPushButton[kind="danger"]:hover { background: #FEF2F2; }
QPushButton[kind]:disabled { color: #9AA5B1; border-color: %BORDER%; }
QPushButton[kind="primary"]:disabled { color: white; }
QPushButton[kind]:focus { outline: none; }
QPushButton[kind][unavailable="true"], QPushButton[kind][unavailable="true"]:hover {
  background: white; color: #9AA5B1; border-color: %BORDER%; }
QPushButton[kind="primary"][unavailable="true"], QPushButton[kind="primary"][unavailable="true"]:hover {
  background: #9FC7C3; border-color: #9FC7C3; color: white; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #CBD2D9; border-radius: 3px; min-height: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QComboBox { background: white; border: 1px solid #CBD2D9; border-radius: 10px; padding: 0 10px;
  min-height: 42px; }
QComboBox:focus { border: 2px solid %PRIMARY%; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px;
  border: none; background: transparent; }
QComboBox::down-arrow { image: url(:/assets/plivan/ikonlar/asagi.svg); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: white; border: 1px solid %BORDER%;
  selection-background-color: %PRIMARYSOFT%; selection-color: %TEXT%; outline: none; }
QTabBar::tab { background: transparent; padding: 10px 16px; color: %MUTED%; border: none;
  border-bottom: 2px solid transparent; font-weight: 600; }
QTabBar::tab:selected { color: %PRIMARY%; border-bottom: 2px solid %PRIMARY%; }
QTabWidget::pane { border: none; }
QCheckBox::indicator, QRadioButton::indicator { width: 18px; height: 18px; }
)");
  // Each replace swaps every occurrence of a placeholder. Because every placeholder ends in %,
  // %PRIMARY% never matches inside %PRIMARYSOFT% or %PRIMARYDARK%.
  css.replace(QStringLiteral("%TEXT%"), hex(text()))
      .replace(QStringLiteral("%BG%"), hex(background()))
      .replace(QStringLiteral("%MUTED%"), hex(textMuted()))
      .replace(QStringLiteral("%BORDER%"), hex(border()))
      .replace(QStringLiteral("%PRIMARYSOFT%"), hex(primarySoft()))
      .replace(QStringLiteral("%PRIMARYDARK%"), hex(primaryDark()))
      .replace(QStringLiteral("%PRIMARY%"), hex(primary()))
      .replace(QStringLiteral("%ERROR%"), hex(error()))
      .replace(QStringLiteral("%DISABLED%"), hex(disabledFill()))
      .replace(QStringLiteral("%TITLE%"), titleFamily())
      .replace(QStringLiteral("%BODY%"), bodyFamily());
  return css;
}

void AppTheme::lightTheme(QApplication& app) {
  loadFonts();
  // Switches to the Fusion style, then copies the current application palette and overrides the
  // roles below.
  app.setStyle(QStringLiteral("Fusion"));
  QPalette palette = app.palette();
  palette.setColor(QPalette::Window, background());
  palette.setColor(QPalette::WindowText, text());
  palette.setColor(QPalette::Base, surface());
  palette.setColor(QPalette::AlternateBase, background());
  palette.setColor(QPalette::Text, text());
  palette.setColor(QPalette::Button, surface());
  palette.setColor(QPalette::ButtonText, text());
  palette.setColor(QPalette::Highlight, primary());
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0xA5, 0xB1));
  palette.setColor(QPalette::Link, primary());
  app.setPalette(palette);
  // The application default is the body family at 14 px, the same size the sheet gives fields and
  // buttons.
  app.setFont(bodyFont(14));
  // The sheet is set after the palette. Where a sheet rule sets a colour, it takes precedence over
  // the palette for that widget.
  app.setStyleSheet(styleSheet());
  WheelGuard::install(app);
}

}  // namespace plivan
