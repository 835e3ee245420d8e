/*
 * Implements the house push button. It keeps a kind, an icon source, a busy flag and an optional
 * unavailable reason, and turns them into a style-sheet property, cursor, tooltip and icon.
 * refreshIcon() is the one place the icon is chosen, and every setter that changes the label
 * colour or the icon calls it. While busy, a 60 ms timer advances the spinner angle and redraws
 * the icon, and mouse, keyboard and programmatic clicks are all ignored. Each accepted click emits
 * triggered() first and then runs the stored action.
 */
#include "ui/widgets/plivan_button.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace plivan {

namespace {

constexpr int kHeight = 44;
constexpr int kIconSize = 16;

// The name is the value of the "kind" property that style-sheet selectors match; out-of-range
// values fall back to primary.
const char* kindName(PlivanButtonType type) {
  switch (type) {
    case PlivanButtonType::primary:
      return "primary";
    case PlivanButtonType::secondary:
      return "secondary";
    case PlivanButtonType::danger:
      return "danger";
  }
  return "primary";
}

}  // namespace

PlivanButton::PlivanButton(const QString& text, PlivanButtonType type, const QString& iconName,
                           QWidget* parent)
    : QPushButton(text, parent), type_(type), iconName_(iconName) {
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(kIconSize, kIconSize));
  setProperty("kind", QLatin1String(kindName(type_)));
  // Horizontally the button keeps to its size hint until setFullWidth(true) lets it expand.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  // The angle grows 30° every 60 ms, so one full turn takes 12 ticks, or 720 ms.
  spinnerTimer_.setInterval(60);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    refreshIcon();
  });
  connect(this, &QPushButton::clicked, this, &PlivanButton::onClicked);
  refreshIcon();
}

void PlivanButton::setType(PlivanButtonType type) {
  type_ = type;
  setProperty("kind", QLatin1String(kindName(type_)));
  // Dynamic properties are read only when the style is applied, so unpolish and polish make the
  // new kind take effect.
  style()->unpolish(this);
  style()->polish(this);
  refreshIcon();
}

void PlivanButton::setIconName(const QString& iconName) {
  iconName_ = iconName;
  refreshIcon();
}

void PlivanButton::setStandardIcon(const QIcon& icon) {
  standardIcon_ = icon;
  refreshIcon();
}

void PlivanButton::setFullWidth(bool fullWidth) {
  fullWidth_ = fullWidth;
  setSizePolicy(fullWidth_ ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
  updateGeometry();
}

void PlivanButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  // Clears a pressed look that would otherwise stay while the button ignores the release.
  setDown(false);
  if (busy_) {
    spinnerTimer_.start();
  } else {
    spinnerTimer_.stop();
  }
  // The busy cursor wins, then the plain arrow for an unavailable button, else the pointing hand.
  setCursor(busy_ ? Qt::BusyCursor : isUnavailable() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  refreshIcon();
}

void PlivanButton::setUnavailable(const QString& reason) {
  if (unavailableReason_ == reason) return;
  unavailableReason_ = reason;
  // The button stays enabled, so a press still reaches the action, which can explain why nothing
  // happens.
  setProperty("unavailable", isUnavailable());
  setToolTip(reason);
  setAccessibleDescription(reason);
  setCursor(busy_ ? Qt::BusyCursor : isUnavailable() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  style()->unpolish(this);
  style()->polish(this);
  refreshIcon();
  update();
}

void PlivanButton::setAction(std::function<void()> action) {
  action_ = std::move(action);
}

QColor PlivanButton::labelColor() const {
  if (!isEnabled() || isUnavailable())
    return type_ == PlivanButtonType::primary ? QColor(Qt::white) : QColor(0x9A, 0xA5, 0xB1);
  switch (type_) {
    case PlivanButtonType::primary:
      return Qt::white;
    case PlivanButtonType::secondary:
      return AppTheme::text();
    case PlivanButtonType::danger:
      return AppTheme::error();
  }
  return AppTheme::text();
}

bool PlivanButton::hitButton(const QPoint& pos) const {
  // Mouse presses miss the button while it is busy.
  return !busy_ && QPushButton::hitButton(pos);
}

void PlivanButton::keyPressEvent(QKeyEvent* event) {
  // Space and Enter are swallowed while busy, so the keyboard cannot click it either.
  if (busy_) {
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void PlivanButton::keyReleaseEvent(QKeyEvent* event) {
  if (busy_) {
    event->accept();
    return;
  }
  QPushButton::keyReleaseEvent(event);
}

void PlivanButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // Enabling or disabling changes labelColor(), so the icon is redrawn in the new colour.
  if (event->type() == QEvent::EnabledChange) refreshIcon();
}

void PlivanButton::onClicked() {
  // Programmatic clicks go around hitButton(), so the busy state is checked here as well.
  if (busy_) return;
  // triggered() is emitted before the stored action runs.
  emit triggered();
  if (action_) action_();
}

void PlivanButton::refreshIcon() {
  // Order of precedence: spinner, named house icon, tinted standard icon, then no icon.
  if (busy_) {
    setIcon(QIcon(spinnerFrame()));
  } else if (!iconName_.isEmpty()) {
    setIcon(PlivanIcon::icon(iconName_, kIconSize, labelColor()));
  } else if (!standardIcon_.isNull()) {
    // The pixmap is taken at the screen's pixel ratio so the tinted icon stays sharp.
    const qreal ratio = devicePixelRatioF();
    setIcon(
        QIcon(PlivanIcon::tinted(standardIcon_.pixmap(QSize(kIconSize, kIconSize), ratio), labelColor())));
  } else {
    setIcon(QIcon());
  }
}

QPixmap PlivanButton::spinnerFrame() const {
  const qreal ratio = devicePixelRatioF();
  // Example: at ratio 2 the pixmap is 32×32 device pixels but still lays out as 16×16.
  QPixmap frame(QSize(kIconSize, kIconSize) * ratio);
  frame.setDevicePixelRatio(ratio);
  frame.fill(Qt::transparent);
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(labelColor(), 2.0);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Inset by 2 px so the 2 px round-capped pen is not clipped at the pixmap edge.
  const QRectF box(2, 2, kIconSize - 4, kIconSize - 4);
  // Qt measures arc angles in 1/16 degree; a start angle that grows more negative turns the 270°
  // arc clockwise, leaving a 90° gap.
  painter.drawArc(box, -spinnerAngle_ * 16, 270 * 16);
  return frame;
}

}  // namespace plivan
