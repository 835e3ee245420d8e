/*
 * Shows a short coloured message near the bottom of a window, above its other children, and
 * removes it after a delay. show() is the one way in: it finds any message already in that window
 * through its object name and retires it, creates the new label as a direct child of the window,
 * places it and starts the delete timer. The label paints its own rounded box and shadow inside
 * its margins and lets QLabel draw the text on top. An event filter on the window re-places it on
 * every resize.
 */
#include "ui/widgets/bottom_message.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace plivan {

namespace {
const char* const kObjectName = "plivanBottomMessage";
constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;
constexpr int kRadius = 10;
// The soft shadow is drawn inside the message's own rectangle, in this margin around the box. A
// graphics effect would draw it outside, where nothing repaints it once the message has gone.
constexpr int kShadowSide = 8;
constexpr int kShadowTop = 4;
constexpr int kShadowBottom = 12;
constexpr int kShadowOffset = 3;
}  // namespace

BottomMessage::BottomMessage(QWidget* window, const QString& text, Kind kind)
    : QLabel(text, window), kind_(kind) {
  setObjectName(QLatin1String(kObjectName));
  setWordWrap(true);
  setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  // Clicks pass through to the widgets underneath, so the message never blocks the screen.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Margins equal to the shadow margin keep the wrapped text inside the painted box.
  setContentsMargins(kShadowSide, kShadowTop, kShadowSide, kShadowBottom);
  setStyleSheet(QStringLiteral("QLabel#%1 { background: transparent; color: white; padding: 12px 18px;"
                               " font-size: 14px; font-weight: 600; }")
                    .arg(QLatin1String(kObjectName)));
  // The window's resize events reach eventFilter(), which keeps the message centred at the bottom.
  window->installEventFilter(this);
}

void BottomMessage::paintEvent(QPaintEvent* event) {
  {
    // Scoped so this painter ends before QLabel::paintEvent() opens its own painter to draw the
    // text over the box.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box =
        QRectF(rect()).marginsRemoved(QMarginsF(kShadowSide, kShadowTop, kShadowSide, kShadowBottom));
    // Faint rings laid over each other darken towards the box: a soft shadow below it.
    painter.setBrush(QColor(0, 0, 0, 7));
    // Eight rings, outermost first: ring 8 grows the box by 8 px left, right and below and 4 px
    // above, then moves it 3 px down, so its top ends 1 px above the box and its bottom 11 px
    // below, inside the 4 and 12 px margins. Points near the box lie under all eight rings, so the
    // alpha-7 black adds up there and fades outwards.
    for (int ring = kShadowSide; ring >= 1; --ring) {
      const qreal grow = ring;
      painter.drawRoundedRect(box.translated(0, kShadowOffset).adjusted(-grow, -grow / 2, grow, grow),
                              kRadius + grow, kRadius + grow);
    }
    painter.setBrush(colorFor(kind_));
    painter.drawRoundedRect(box, kRadius, kRadius);
  }
  QLabel::paintEvent(event);
}

QColor BottomMessage::colorFor(Kind kind) {
  switch (kind) {
    case Kind::error:
      return AppTheme::error();
    case Kind::success:
      return AppTheme::success();
    case Kind::warning:
      return AppTheme::warning();
  }
  // Reached only for a value outside the three kinds.
  return AppTheme::error();
}

BottomMessage* BottomMessage::current(QWidget* anyWidget) {
  if (anyWidget == nullptr) return nullptr;
  // Only a direct child of the top-level window that still has the object name counts; show()
  // clears the name of a retired message.
  return anyWidget->window()->findChild<BottomMessage*>(QLatin1String(kObjectName),
                                                        Qt::FindDirectChildrenOnly);
}

BottomMessage* BottomMessage::show(QWidget* anyWidget, const QString& text, Kind kind, int durationMs) {
  if (anyWidget == nullptr) return nullptr;
  QWidget* window = anyWidget->window();
  if (BottomMessage* old = current(window)) {
    // Clearing the name hides the old message from current() at once, before deleteLater() has
    // run.
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  auto* message = new BottomMessage(window, text, kind);
  message->place();
  // Qualified because the static show() hides QWidget::show().
  message->QLabel::show();
  message->raise();
  // The timer has the message as context, so it is dropped if the message goes first; the QPointer
  // checks again before deleting.
  QTimer::singleShot(durationMs, message, [message = QPointer<BottomMessage>(message)] {
    if (message) message->deleteLater();
  });
  return message;
}

BottomMessage* BottomMessage::showError(QWidget* anyWidget, const QString& text, int durationMs) {
  return show(anyWidget, text, Kind::error, durationMs);
}
BottomMessage* BottomMessage::showSuccess(QWidget* anyWidget, const QString& text, int durationMs) {
  return show(anyWidget, text, Kind::success, durationMs);
}
BottomMessage* BottomMessage::showWarning(QWidget* anyWidget, const QString& text, int durationMs) {
  return show(anyWidget, text, Kind::warning, durationMs);
}

void BottomMessage::place() {
  QWidget* window = parentWidget();
  // Example: a 400 px window gives min(560, 368) + 16 = 384 px; a 1200 px window gives 560 + 16 =
  // 576 px; 120 px is the floor.
  const int width = std::min(kMaxWidth, window->width() - 32) + 2 * kShadowSide;
  setFixedWidth(std::max(120, width));
  // With the width fixed, adjustSize() sets the height the wrapped text needs.
  adjustSize();
  // The bottom shadow margin hangs below the box, so the box's lower edge lands 24 px above the
  // window's bottom.
  move((window->width() - this->width()) / 2, window->height() - height() + kShadowBottom - kBottomGap);
}

bool BottomMessage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // The event is passed on, so the window still handles its own resize.
  return QLabel::eventFilter(watched, event);
}

}  // namespace plivan
