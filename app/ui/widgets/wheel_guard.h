#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace plivan {

// Value controls (drop-downs, spin boxes, sliders) take the mouse wheel only while they have the
// keyboard focus; otherwise the wheel scrolls the page around them. Scrolling a long form then
// never changes a printer, a material or a spool that happens to pass under the pointer.
// Installed once on the application; it also drops Qt's wheel focus from those controls, which
// would otherwise hand them the focus just before the wheel arrives.
class WheelGuard : public QObject {
  Q_OBJECT

 public:
  // Installs the one guard of the application; further calls do nothing.
  static void install(QApplication& app);
  // The value control `widget` stands for (a spin box for its text), or null.
  static QWidget* valueControlOf(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WheelGuard(QObject* parent) : QObject(parent) {}
};

}  // namespace plivan
