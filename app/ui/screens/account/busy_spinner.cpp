/*
 * Draws a turning arc as a busy sign. A 60 ms timer, started on show and stopped on hide, adds 30
 * degrees to the angle and repaints.
 */
#include "ui/screens/account/busy_spinner.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPen>

namespace plivan {

BusySpinner::BusySpinner(int size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  setAccessibleName(QStringLiteral("Yükleniyor"));
  timer_.setInterval(60);
  connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(AppTheme::primary(), 2.5);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  // Qt arc angles are in sixteenths of a degree and count counter-clockwise, so the negated angle
  // turns the 270-degree arc clockwise.
  painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) {
  timer_.start();
}

void BusySpinner::hideEvent(QHideEvent*) {
  timer_.stop();
}

}  // namespace plivan
