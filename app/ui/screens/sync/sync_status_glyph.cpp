/*
 * Paints a 20-pixel sign for the sync status and turns a spinner arc while syncing. setStatus,
 * showEvent and hideEvent all end in updateSpinner, which keeps the timer running only when the
 * status is syncing and the widget is visible. Each timer tick moves angle_ on 30 degrees and asks
 * for a repaint, and paintEvent picks the shape and the colour from the status.
 */
#include "ui/screens/sync/sync_status_glyph.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace plivan {

SyncStatusGlyph::SyncStatusGlyph(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  // At 80 ms per 30-degree step, a full turn of 12 steps takes 960 ms.
  spinner_.setInterval(80);
  connect(&spinner_, &QTimer::timeout, this, [this] {
    // The modulo keeps the angle below 360: 330 becomes 0.
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void SyncStatusGlyph::setStatus(SyncStatusType status) {
  status_ = status;
  updateSpinner();
  update();
}

QColor SyncStatusGlyph::color() const {
  switch (status_) {
    case SyncStatusType::idle:
      return AppTheme::textMuted();
    case SyncStatusType::syncing:
      return AppTheme::primary();
    case SyncStatusType::connected:
      return AppTheme::success();
    case SyncStatusType::offline:
      return AppTheme::warning();
    case SyncStatusType::error:
      return AppTheme::error();
  }
  // Reached only for a value outside the enum's five cases.
  return AppTheme::textMuted();
}

void SyncStatusGlyph::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateSpinner();
}

void SyncStatusGlyph::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateSpinner();
}

// Only a visible spinner turns, so a hidden card costs no repaints.
void SyncStatusGlyph::updateSpinner() {
  const bool spin = status_ == SyncStatusType::syncing && isVisible();
  // isActive is checked so a second setStatus(syncing) does not restart the timer's countdown.
  if (spin && !spinner_.isActive()) spinner_.start();
  if (!spin) spinner_.stop();
}

void SyncStatusGlyph::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor tone = color();
  // The 2-pixel inset keeps the 2-pixel pen inside the widget: the box runs from 2 to 18 of 20.
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  QPen pen(tone, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (status_) {
    case SyncStatusType::idle: {
      painter.setPen(pen);
      painter.drawEllipse(box);
      // The coordinates assume kSide is 20: the two pause bars stand at x 8 and x 12, around the
      // centre at 10.
      painter.drawLine(QPointF(8, 7), QPointF(8, 13));
      painter.drawLine(QPointF(12, 7), QPointF(12, 13));
      break;
    }
    case SyncStatusType::syncing: {
      painter.setPen(pen);
      // Qt takes angles in sixteenths of a degree and counts positive angles anticlockwise, so the
      // negated start turns the 270-degree arc clockwise as angle_ grows, leaving a 90-degree gap.
      painter.drawArc(box, -angle_ * 16, 270 * 16);
      break;
    }
    case SyncStatusType::connected: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(tone);
      painter.drawEllipse(box);
      painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const QPointF tick[] = {QPointF(6, 10.5), QPointF(9, 13.5), QPointF(14.5, 7.5)};
      // The three points draw a white check mark across the filled circle.
      painter.drawPolyline(tick, 3);
      break;
    }
    case SyncStatusType::offline: {
      painter.setPen(QPen(tone, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath cloud;
      cloud.moveTo(5.5, 15);
      // The cloud is made of three arcs, left, top and right; closeSubpath draws its flat base
      // back to the start.
      cloud.arcTo(QRectF(1.5, 8.5, 7, 6.5), 270, -180);
      cloud.arcTo(QRectF(5, 4, 9, 9), 160, -150);
      cloud.arcTo(QRectF(12, 8, 6.5, 7), 90, -180);
      cloud.closeSubpath();
      painter.drawPath(cloud);
      painter.setPen(QPen(tone, 2.0, Qt::SolidLine, Qt::RoundCap));
      // The stroke crosses the whole 20-pixel square from corner to corner.
      painter.drawLine(QPointF(3, 3), QPointF(17, 17));
      break;
    }
    case SyncStatusType::error: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(tone);
      painter.drawEllipse(box);
      painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(10, 5.5), QPointF(10, 11));
      // With the round cap, the 2-pixel point draws a dot below the bar, making an exclamation
      // mark.
      painter.drawPoint(QPointF(10, 14.5));
      break;
    }
  }
}

}  // namespace plivan
