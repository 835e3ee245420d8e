#include "ui/widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace plivan {

namespace {

const char* const kGuardName = "plivanWheelGuard";

bool isValueControl(QWidget* widget) {
  if (qobject_cast<QScrollBar*>(widget) != nullptr) return false;  // scroll bars are the page itself
  return qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
         qobject_cast<QAbstractSlider*>(widget) != nullptr;
}

// The scroll area whose page holds `widget`, or null.
QAbstractScrollArea* pageAround(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(up);
    if (area != nullptr && area->viewport()->isAncestorOf(widget)) return area;
  }
  return nullptr;
}

}  // namespace

void WheelGuard::install(QApplication& app) {
  if (app.findChild<WheelGuard*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* guard = new WheelGuard(&app);
  guard->setObjectName(QLatin1String(kGuardName));
  app.installEventFilter(guard);
}

QWidget* WheelGuard::valueControlOf(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (isValueControl(widget)) return widget;
  // The pointer over a spin box's or an editable drop-down's text is over that control.
  QWidget* parent = widget->parentWidget();
  return parent != nullptr && isValueControl(parent) ? parent : nullptr;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (isValueControl(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
      widget->setFocusPolicy(Qt::StrongFocus);
    }
    return false;
  }
  if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
  QWidget* control = valueControlOf(static_cast<QWidget*>(watched));
  if (control == nullptr || control->hasFocus()) return false;

  auto* wheel = static_cast<QWheelEvent*>(event);
  QAbstractScrollArea* area = pageAround(control);
  if (area == nullptr) {
    // Nothing to scroll here: the control still does not take it; the window's parents may.
    wheel->ignore();
    return true;
  }
  QWidget* viewport = area->viewport();
  const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
  QWheelEvent page(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                   wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                   wheel->pointingDevice());
  QCoreApplication::sendEvent(viewport, &page);
  // Not taken (the page is at its end): an outer page may scroll instead.
  wheel->setAccepted(page.isAccepted());
  return true;
}

}  // namespace plivan
