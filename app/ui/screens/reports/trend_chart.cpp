/*
 * Paints six months of revenue and profit as pairs of bars above a baseline, with a legend at the
 * top and month names below. setTrends turns the trend rows into Bar records and the scale max_.
 * barRect then places each bar for painting, hovering and keyboard focus alike. The arrow, Home
 * and End keys move focusedBar_ and show the same text as a hover; losing focus clears it.
 */
#include "ui/screens/reports/trend_chart.h"

#include "ui/screens/reports/reports_controller.h"
#include "ui/theme/app_theme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace plivan {
namespace {

// The vertical layout, top to bottom: the legend strip, the bar area (kBarArea), then the month
// labels. Bars are 16 px wide with a 4 px gap inside each pair.
constexpr int kLegendHeight = 24;
constexpr int kLabelHeight = 22;
constexpr int kBarWidth = 16;
constexpr int kBarGap = 4;

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(QStringLiteral("Aylık Ciro ve Net Kâr Trendi"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(sizeHint().height());
}

// For example, with max 1000 a value of 250 gives lround(22.5) = 23 px. A value of 0, a negative
// one, or any value when max is not above 0 gives kMinBar.
int TrendChart::barHeight(double value, double max) {
  const double share = max > 0 ? std::clamp(value / max, 0.0, 1.0) : 0.0;
  // Every bar is at least kMinBar pixels high, so a month with nothing still shows a stub.
  return std::max(kMinBar, static_cast<int>(std::lround(share * kBarArea)));
}

// Bars are rebuilt from scratch and any keyboard focus is dropped, since the old index may not
// exist any more.
void TrendChart::setTrends(const std::vector<MonthlyFinancialTrend>& trends) {
  max_ = 0.0;
  // max_ starts at 0, so negative profits never become the scale and max_ stays at least 0.
  for (const MonthlyFinancialTrend& t : trends) max_ = std::max({max_, t.revenue, t.profit});
  bars_.clear();
  focusedBar_ = -1;
  QStringList spoken;
  for (const MonthlyFinancialTrend& t : trends) {
    // The month name is the label's first space-separated word.
    const QString month = t.label.section(QLatin1Char(' '), 0, 0);
    const QString revenueTip = QStringLiteral("%1\nCiro: %2\nSipariş: %3")
                                   .arg(t.label, report_text::money(t.revenue))
                                   .arg(t.deliveredCount);
    const QString profitTip = QStringLiteral("%1\nNet Kâr: %2").arg(t.label, report_text::money(t.profit));
    // Bars alternate per month: the revenue bar at the even index, then the profit bar at the odd
    // one.
    bars_.push_back({month, barHeight(t.revenue, max_), revenueColor(), revenueTip});
    // A loss is drawn as the minimum bar, while its tool tip and the spoken text still give the
    // real, negative figure.
    bars_.push_back({month, barHeight(std::max(t.profit, 0.0), max_), profitColor(), profitTip});
    spoken << QStringLiteral("%1: Ciro %2, Net Kâr %3, %4 sipariş")
                  .arg(t.label, report_text::money(t.revenue), report_text::money(t.profit))
                  .arg(t.deliveredCount);
  }
  // With max_ at 0 nothing is painted, so nothing is described either.
  setAccessibleDescription(hasData() ? spoken.join(QStringLiteral("; ")) : QString());
  update();
}

// 24 + 90 + 22 + 8 = 144 px high; the constructor fixes this as the minimum height.
QSize TrendChart::sizeHint() const {
  return {480, kLegendHeight + kBarArea + kLabelHeight + 8};
}

QSize TrendChart::minimumSizeHint() const {
  // Room for six pairs of 16 px bars with the 4 px gap plus 8 px of margin each: 6 × 44 = 264 px.
  return {6 * (2 * kBarWidth + kBarGap + 8), sizeHint().height()};
}

// The bars stand on this line, 24 + 90 + 4 = 118 px from the top.
int TrendChart::baseline() const {
  return kLegendHeight + kBarArea + 4;
}

int TrendChart::groupWidth() const {
  // The width is split into six equal groups whatever the number of months; the value is never 0,
  // so the arithmetic below stays defined.
  return std::max(1, width() / 6);
}

// An index outside the bars gives an empty rect.
QRect TrendChart::barRect(int index) const {
  if (index < 0 || index >= static_cast<int>(bars_.size())) return {};
  const int group = index / 2;
  // The pair is centred in its group, and the odd bar is shifted right by one bar and the gap. At
  // width 600 the group width is 100, so bar 3 (group 1, profit) starts at 100 + 32 + 20 = 152.
  const int left = group * groupWidth() + (groupWidth() - 2 * kBarWidth - kBarGap) / 2 +
                   (index % 2) * (kBarWidth + kBarGap);
  const int h = bars_[static_cast<size_t>(index)].height;
  // The bar's height grows upward from the baseline.
  return {left, baseline() - h, kBarWidth, h};
}

QString TrendChart::toolTipAt(const QPoint& point) const {
  if (!hasData()) return {};
  for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
    if (barRect(i).contains(point)) return bars_[static_cast<size_t>(i)].toolTip;
  }
  return {};
}

// Same tool-tip handling as the status bar: the text depends on the bar under the pointer.
bool TrendChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(event);
}

// From no focus, Right selects the first bar and Left the last; both stop at the ends without
// wrapping. Other keys go to QWidget.
void TrendChart::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(bars_.size());
  int next = focusedBar_;
  switch (event->key()) {
    case Qt::Key_Right:
      // With no bars this gives -1, which the check below rejects.
      next = std::min(count - 1, focusedBar_ + 1);
      break;
    case Qt::Key_Left:
      // From no focus, Left jumps to the last bar.
      next = focusedBar_ < 0 ? count - 1 : std::max(0, focusedBar_ - 1);
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = count - 1;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // With no data, or with no bars, the keys do nothing.
  if (!hasData() || next < 0) return;
  focusedBar_ = next;
  const QRect bar = barRect(focusedBar_);
  // The tool tip is anchored at the focused bar's top-right corner, mapped to the screen.
  QToolTip::showText(mapToGlobal(bar.topRight()), bars_[static_cast<size_t>(focusedBar_)].toolTip, this);
  update();
}

// Clears the keyboard selection and its tool tip, then repaints without the focus outline.
void TrendChart::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focusedBar_ = -1;
  QToolTip::hideText();
  update();
}

// Nothing is painted while max_ is not above 0.
void TrendChart::paintEvent(QPaintEvent*) {
  if (!hasData()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  // Legend at the top right: a dot and a word per series.
  painter.setFont(AppTheme::bodyFont(12));
  const QFontMetrics metrics(painter.font());
  // The legend is laid out leftwards from the right edge.
  int x = width();
  // Because the legend is placed right to left, "Net Kâr" stands rightmost and "Ciro" to its left.
  const std::pair<QString, QColor> legend[] = {{QStringLiteral("Net Kâr"), profitColor()},
                                               {QStringLiteral("Ciro"), revenueColor()}};
  for (const auto& [word, color] : legend) {
    x -= metrics.horizontalAdvance(word);
    painter.setPen(AppTheme::textMuted());
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(word), kLegendHeight - 6), Qt::AlignVCenter, word);
    // Each entry takes its word, a 14 px step to an 8 px dot, then another 14 px before the next
    // entry.
    x -= 14;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(x, (kLegendHeight - 6) / 2.0 - 4, 8, 8));
    x -= 14;
  }

  painter.setPen(AppTheme::border());
  // The baseline spans the full width under the bars.
  painter.drawLine(0, baseline(), width(), baseline());
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
    painter.setBrush(bars_[static_cast<size_t>(i)].color);
    painter.drawRoundedRect(QRectF(barRect(i)), 3, 3);
  }
  // The focused bar gets an outline 2 px larger on every side.
  if (focusedBar_ >= 0) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(AppTheme::text(), 1.5));
    // The outline is drawn after all bars, so neighbouring bars do not cover it.
    painter.drawRoundedRect(QRectF(barRect(focusedBar_)).adjusted(-2, -2, 2, 2), 4, 4);
    painter.setPen(Qt::NoPen);
  }
  painter.setPen(AppTheme::textMuted());
  // One month label per pair, taken from the pair's even (revenue) bar and centred in the group.
  for (int group = 0; group * 2 < static_cast<int>(bars_.size()); ++group) {
    painter.drawText(QRect(group * groupWidth(), baseline() + 4, groupWidth(), kLabelHeight - 4),
                     Qt::AlignHCenter | Qt::AlignTop, bars_[static_cast<size_t>(group * 2)].monthLabel);
  }
}

}  // namespace plivan
