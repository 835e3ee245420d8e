/*
 * Summarises a report's status counts and money totals as one horizontal bar and a legend.
 * setReport builds a Segment for each status that has orders and rewrites every legend line. The
 * nested Bar widget paints those segments and answers hover tool tips by asking its owner. The bar
 * and legend show only when orders were counted; otherwise the empty-period label shows instead.
 * Positions are computed in one place, Bar::segmentRect, so painting, hovering and the public
 * segmentRect always agree.
 */
#include "ui/screens/reports/status_distribution.h"

#include "base/money/money_utils.h"
#include "core/order/order_status.h"
#include "ui/screens/reports/reports_controller.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plivan {
namespace {

// Looks up one status by a linear scan of the pairs: the first match wins, and a status that is
// not listed counts as 0.
int countOf(const OrderReportData& report, const QString& status) {
  for (const auto& [s, count] : report.statusCounts) {
    if (s == status) return count;
  }
  return 0;
}

// The same scan over the money totals; a missing status totals 0.0.
double totalOf(const OrderReportData& report, const QString& status) {
  for (const auto& [s, total] : report.statusTotals) {
    if (s == status) return total;
  }
  return 0.0;
}

}  // namespace

// Draws the owner's segments and asks the owner for hover text, so it keeps no figures of its own.
class StatusDistribution::Bar : public QWidget {
 public:
  // Mouse tracking lets tool-tip events arrive while the pointer only moves over the bar.
  explicit Bar(StatusDistribution& owner) : owner_(owner) {
    setFixedHeight(20);
    setMouseTracking(true);
  }

  // Each segment's width is its weight's share of the summed weights, so the bar is always filled
  // edge to edge even though the weights need not add up to 1000.
  QRect segmentRect(int index) const {
    const auto& segments = owner_.segments();
    int sum = 0;
    for (const Segment& s : segments) sum += s.weight;
    // With no weights, or an index outside the segments, it gives an empty rect, which paints
    // nothing and contains no point.
    if (sum == 0 || index < 0 || index >= static_cast<int>(segments.size())) return {};
    int before = 0;
    for (int i = 0; i < index; ++i) before += segments[static_cast<size_t>(i)].weight;
    // Both edges are rounded from cumulative weights, so neighbours share an edge with no gap or
    // overlap. For example, at width 300 with weights 428 and 571 (sum 999), segment 0 spans 0 to
    // round(128.5) = 129 and segment 1 spans 129 to 300.
    const int left = static_cast<int>(std::lround(static_cast<double>(width()) * before / sum));
    const int right = static_cast<int>(std::lround(
        static_cast<double>(width()) * (before + segments[static_cast<size_t>(index)].weight) / sum));
    // At least one pixel wide, so even a segment that rounds to nothing can still be seen and
    // hovered.
    return {left, 0, std::max(1, right - left), height()};
  }

 protected:
  // Tool tips come from the segment under the pointer rather than from a fixed widget tool tip.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QString tip = owner_.toolTipAt(help->pos());
      if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), tip, this);
      }
      // The event counts as handled in both branches, so QWidget's own tool-tip handling does not
      // run.
      return true;
    }
    return QWidget::event(event);
  }

  void paintEvent(QPaintEvent*) override {
    // With no segments the bar is hidden anyway; returning early also skips the painter setup.
    if (owner_.segments().empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The rounded clip gives the outer ends of the bar rounded corners, while each segment is
    // filled as a plain rect inside it.
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    for (int i = 0; i < static_cast<int>(owner_.segments().size()); ++i) {
      painter.fillRect(segmentRect(i), owner_.segments()[static_cast<size_t>(i)].color);
    }
  }

 private:
  StatusDistribution& owner_;
};

// Builds one legend row (dot and text) per status in OrderStatus::values() order. setReport relies
// on that order to index legendLines_, so both must stay on the same list.
StatusDistribution::StatusDistribution(QWidget* parent) : QWidget(parent), bar_(new Bar(*this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  empty_ = new QLabel(QStringLiteral("Bu dönemde kayıtlı sipariş bulunmuyor."));
  empty_->setWordWrap(true);
  empty_->setProperty("role", QStringLiteral("subtitle"));
  layout->addWidget(empty_);
  bar_->setAccessibleName(QStringLiteral("Sipariş Durum Dağılımı"));
  layout->addWidget(bar_);
  legend_ = new QWidget();
  auto* lines = new QVBoxLayout(legend_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(6);
  // The dot's colour is fixed here once; only the text of each row changes with the report.
  for (const QString& status : OrderStatus::values()) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* dot = new QLabel();
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(colorFor(status).name()));
    auto* text = new QLabel();
    text->setWordWrap(true);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(text, 1);
    lines->addLayout(row);
    legendDots_.push_back(dot);
    legendLines_.push_back(text);
  }
  layout->addWidget(legend_);
  // An empty report starts the widget in its empty state: the label shows, and the bar and legend
  // are hidden.
  setReport({});
}

QWidget* StatusDistribution::bar() const {
  return bar_;
}

// Any status other than the five listed takes the last colour.
QColor StatusDistribution::colorFor(const QString& status) {
  if (status == OrderStatus::quote) return QColor(0x02, 0x84, 0xC7);
  if (status == OrderStatus::confirmed) return QColor(0xD9, 0x77, 0x06);
  if (status == OrderStatus::inProduction) return QColor(0x7C, 0x3A, 0xED);
  if (status == OrderStatus::delivered) return QColor(0x15, 0x80, 0x3D);
  if (status == OrderStatus::cancelled) return QColor(0xDC, 0x26, 0x26);
  return QColor(0x5B, 0x65, 0x72);
}

// Used for both the legend (0 decimals) and the tool tips (1 decimal).
QString StatusDistribution::percentText(double percent, int decimals) {
  // Written with a point, ties away from zero like the money figures.
  return MoneyUtils::formatNumber(percent, decimals).replace(QLatin1Char(','), QLatin1Char('.'));
}

void StatusDistribution::setReport(const OrderReportData& report) {
  // The period's order list is the primary count. Only when that list is empty does the sum of the
  // status counts stand in.
  total_ = static_cast<int>(report.periodOrders.size());
  // total_ is 0 only when both sources are empty, and every share below is then 0.
  if (total_ < 1) {
    total_ = 0;
    for (const auto& [status, count] : report.statusCounts) total_ += count;
  }
  segments_.clear();
  const QStringList& statuses = OrderStatus::values();
  QStringList spoken;
  for (int i = 0; i < statuses.size(); ++i) {
    const QString& status = statuses[i];
    const int count = countOf(report, status);
    const QString label = OrderStatus::getLabel(status);
    // A status's share of all counted orders; 3 orders of 7 give about 0.4286.
    const double share = total_ > 0 ? static_cast<double>(count) / total_ : 0.0;
    // The first % stays as written and %3 becomes the number, so the text reads like "(%43)". The
    // last arg fills both %3 and %4.
    const QString line = QStringLiteral("%1: %2 adet (%%3) • %4")
                             .arg(label)
                             .arg(count)
                             .arg(percentText(share * 100, 0), report_text::money(totalOf(report, status)));
    // Every status gets its legend line, a zero count included, so the legend always lists all
    // statuses.
    legendLines_[static_cast<size_t>(i)]->setText(line);
    spoken << line;
    // Only statuses with orders get a segment, so the bar has no zero-width pieces.
    if (total_ > 0 && count >= 1) {
      // Weights are in thousandths, floored and kept between 1 and 1000: 3 of 7 gives floor(428.6)
      // = 428, and a tiny share still gets 1.
      const int weight = std::clamp(static_cast<int>(std::floor(share * 1000)), 1, 1000);
      segments_.push_back(
          {status, weight, colorFor(status),
           QStringLiteral("%1: %2 adet (%%3)").arg(label).arg(count).arg(percentText(share * 100, 1))});
    }
  }
  // The bar and legend, or the empty label: exactly one of the two shows.
  const bool hasOrders = total_ > 0;
  empty_->setVisible(!hasOrders);
  bar_->setVisible(hasOrders);
  legend_->setVisible(hasOrders);
  // Screen readers get every legend line, joined by semicolons, as the bar's description.
  bar_->setAccessibleDescription(hasOrders ? spoken.join(QStringLiteral("; ")) : QString());
  bar_->update();
}

// Counts the same total_ that the shares are computed from.
QString StatusDistribution::headline() const {
  return QStringLiteral("Toplam %1 sipariş").arg(total_);
}

// Reads the texts back from the labels, in status order.
QStringList StatusDistribution::legendTexts() const {
  QStringList texts;
  for (const QLabel* line : legendLines_) texts << line->text();
  return texts;
}

QRect StatusDistribution::segmentRect(int index) const {
  return bar_->segmentRect(index);
}

// Walks the segments in order and returns the first rect holding the point; outside every segment
// the text is empty, which hides the tool tip.
QString StatusDistribution::toolTipAt(const QPoint& barPoint) const {
  for (int i = 0; i < static_cast<int>(segments_.size()); ++i) {
    if (bar_->segmentRect(i).contains(barPoint)) return segments_[static_cast<size_t>(i)].toolTip;
  }
  return {};
}

}  // namespace plivan
