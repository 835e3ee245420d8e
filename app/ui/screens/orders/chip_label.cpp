/*
 * Sizes a chip from its text plus padding, then paints it as a faint rounded fill of its colour
 * with the text centred in that same colour.
 */
#include "ui/screens/orders/chip_label.h"

#include "ui/theme/app_theme.h"

#include <QPainter>

namespace plivan {

ChipLabel::ChipLabel(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(text, parent), color_(color) {
  setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize ChipLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  // 18 px of extra width gives 9 px on each side of the text, and 8 px of extra height gives 4 px
  // above and below.
  return {metrics.horizontalAdvance(text()) + 18, metrics.height() + 8};
}

void ChipLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor tint = color_;
  // An alpha of 28 out of 255 keeps the fill pale, so the full-strength text stands out against
  // it.
  tint.setAlpha(28);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawRoundedRect(rect(), 6, 6);
  painter.setPen(color_);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace plivan
