/*
 * Draws a toggle switch and wraps it with caption labels. PlivanSwitchTrack is a checkable button
 * that paints itself from isChecked(), isEnabled() and hasFocus(). PlivanSwitch places a title and
 * a subtitle to the left of the track and forwards the track's toggled signal as changed(). It
 * also turns a left click released on its own area into a click on the track. setValue() blocks
 * that forwarding, so changed() carries only changes the user makes.
 */
#include "ui/widgets/plivan_switch.h"

#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace plivan {

PlivanSwitchTrack::PlivanSwitchTrack(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::StrongFocus);
}

void PlivanSwitchTrack::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The 1-px inset keeps the 2-px focus outline inside the widget, because the stroke is centred
  // on the track's edge.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  QColor fill = isChecked() ? AppTheme::primary() : QColor(0xCB, 0xD2, 0xD9);
  // A disabled switch is drawn translucent in either state.
  if (!isEnabled()) fill.setAlpha(110);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  // The knob leaves a 2-px gap all round. For 44 × 24, the track is 1..43 × 1..23 and the knob is
  // 18 px: x = 3 when off and 43 − 18 − 2 = 23 when on.
  const qreal knob = track.height() - 4;
  const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
  if (hasFocus()) {
    painter.setPen(QPen(AppTheme::primarySoft(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  }
}

PlivanSwitch::PlivanSwitch(const QString& title, const QString& subtitle, bool value, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(title, this)),
      subtitle_(new QLabel(subtitle, this)),
      track_(new PlivanSwitchTrack(this)) {
  title_->setProperty("role", QStringLiteral("fieldLabel"));
  title_->setWordWrap(true);
  subtitle_->setProperty("role", QStringLiteral("subtitle"));
  subtitle_->setWordWrap(true);
  auto* captions = new QVBoxLayout();
  captions->setSpacing(2);
  captions->addWidget(title_);
  captions->addWidget(subtitle_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(12);
  row->addLayout(captions, 1);
  row->addWidget(track_, 0, Qt::AlignVCenter);
  // These are called again after the labels are built with their text, to hide empty captions and
  // to give the track its accessible name and description.
  setTitle(title);
  setSubtitle(subtitle);
  track_->setChecked(value);
  // toggled, not clicked: the accessibility toggle action flips the button without a click.
  // setValue() blocks the track's signals, so only the user's changes are reported.
  connect(track_, &QAbstractButton::toggled, this, [this](bool checked) { emit changed(checked); });
}

bool PlivanSwitch::value() const {
  return track_->isChecked();
}

void PlivanSwitch::setValue(bool value) {
  // The blocker stops toggled, so changed() is not emitted; signals come back when it leaves
  // scope.
  const QSignalBlocker block(track_);
  track_->setChecked(value);
  track_->update();
}

void PlivanSwitch::setTitle(const QString& title) {
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  track_->setAccessibleName(title);
}

void PlivanSwitch::setSubtitle(const QString& subtitle) {
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
  track_->setAccessibleDescription(subtitle);
}

void PlivanSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // Presses on the track itself are taken by the track, so this handles the captions. The click
  // counts only if it is released inside this widget. track_->click() emits toggled and therefore
  // changed().
  if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint())) {
    track_->click();
    return;
  }
  // Other buttons, or releases outside the widget, go to the default handling.
  QWidget::mouseReleaseEvent(event);
}

}  // namespace plivan
