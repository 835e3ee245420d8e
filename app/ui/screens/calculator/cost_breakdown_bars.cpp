/*
 * Draws how a cost breakdown's subtotal splits into items, as one stacked bar and a legend with a
 * line per item. setBreakdown turns a CostBreakdown into Entry values through entriesOf, which
 * works out each item's bar weight, color, percentage text and money text. It then toggles the
 * empty message and the bar, refills the legend and asks the bar to repaint. The nested Bar holds
 * a reference to its owner and reads entries() on every paint, so it has to be repainted whenever
 * entries_ changes. Legend line widgets are reused across calls and are only added or deleted when
 * the item count changes.
 */
#include "ui/screens/calculator/cost_breakdown_bars.h"

#include "base/money/money_utils.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plivan {

// The stacked bar itself: 12 px high, rounded ends, one segment per entry.
class CostBreakdownBars::Bar : public QWidget {
 public:
  explicit Bar(const CostBreakdownBars& owner) : owner_(owner) { setFixedHeight(12); }

 protected:
  // Each segment's width is its weight over the summed weights. With no entries the sum is 0, so
  // nothing is drawn and nothing is divided by zero.
  void paintEvent(QPaintEvent*) override {
    const auto& entries = owner_.entries();
    int total = 0;
    for (const Entry& entry : entries) total += entry.weight;
    if (total == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // Clipping to a rounded rect whose radius is half the height gives both ends a full
    // semicircle; the square segment fills are cut to that shape.
    clip.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setClipPath(clip);
    double x = 0;
    for (const Entry& entry : entries) {
      // Example: width 300 and weights 500, 300 and 200 give segments of 150, 90 and 60 px. x
      // keeps the unrounded running sum, so the last segment ends exactly at the right edge.
      const double segment = static_cast<double>(width()) * entry.weight / total;
      // The extra half pixel overlaps the next segment, so antialiased fractional edges leave no
      // light seam between colors.
      painter.fillRect(QRectF(x, 0, segment + 0.5, height()), entry.color);
      x += segment;
    }
  }

 private:
  const CostBreakdownBars& owner_;
};

// Labels are matched by case-sensitive substring in this order, so the first keyword found decides
// the color and a label with none gets the last one. fromUtf8 is needed because the keywords
// contain non-ASCII letters.
QColor CostBreakdownBars::colorFor(const QString& label) {
  const auto has = [&](const char* word) {
    return label.contains(QString::fromUtf8(word));
  };
  if (has("Malzeme")) return QColor(0xD9, 0x77, 0x06);
  if (has("Yazıcı") || has("Amortisman")) return QColor(0x0F, 0x76, 0x6E);
  if (has("İşçilik") || has("Elle")) return QColor(0x25, 0x63, 0xEB);
  if (has("Elektrik")) return QColor(0x7C, 0x3A, 0xED);
  if (has("Sarf")) return QColor(0x6B, 0x72, 0x80);
  if (has("Donanım")) return QColor(0x02, 0x84, 0xC7);
  if (has("Genel")) return QColor(0x0D, 0x94, 0x88);
  if (has("Paketleme") || has("Kargo")) return QColor(0x47, 0x55, 0x69);
  return QColor(0x5B, 0x65, 0x72);
}

std::vector<CostBreakdownBars::Entry> CostBreakdownBars::entriesOf(const CostBreakdown& breakdown) {
  std::vector<Entry> entries;
  // A zero or negative subtotal gives no entries, so shares are never divided by zero.
  if (breakdown.subtotal.sign() <= 0) return entries;
  const double subtotal = breakdown.subtotal.toDouble();
  for (const auto& [label, amount] : breakdown.itemsMap()) {
    // Zero and negative items are left out of both the bar and the legend.
    if (amount.sign() <= 0) continue;
    const double share = amount.toDouble() / subtotal;
    // The share is in thousandths, rounded down and raised to at least 1. An item of 0.30 out of
    // 1000 gives 0.3, which floors to 0 and is clamped to 1, so it still shows a sliver; 125 out
    // of 1000 gives 125.
    const int weight = std::clamp(static_cast<int>(std::floor(share * 1000)), 1, 1000);
    // The percent text uses the unrounded share, so it can differ slightly from what the weight
    // shows.
    entries.push_back({label, amount, weight, colorFor(label),
                       MoneyUtils::formatPercent(amount.toDouble() * 100 / subtotal),
                       MoneyUtils::formatTL(amount)});
  }
  return entries;
}

CostBreakdownBars::CostBreakdownBars(QWidget* parent) : QWidget(parent), bar_(new Bar(*this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // The empty message is visible and the bar hidden until the first setBreakdown that has items.
  empty_ = new QLabel(QStringLiteral("Maliyet kalemi henüz girilmedi."));
  empty_->setObjectName(QStringLiteral("breakdownEmpty"));
  empty_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  layout->addWidget(empty_);
  layout->addWidget(bar_);
  legend_ = new QVBoxLayout;
  legend_->setSpacing(6);
  layout->addLayout(legend_);
  bar_->hide();
}

void CostBreakdownBars::setBreakdown(const CostBreakdown& breakdown) {
  entries_ = entriesOf(breakdown);
  empty_->setVisible(entries_.empty());
  bar_->setVisible(!entries_.empty());
  showLegend();
  bar_->update();
}

CostBreakdownBars::LegendLine CostBreakdownBars::makeLine() {
  LegendLine line{new QWidget, new QLabel, new QLabel, new QLabel, new QLabel};
  line.line->setObjectName(QStringLiteral("legendLine"));
  auto* row = new QHBoxLayout(line.line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  line.dot->setFixedSize(10, 10);
  row->addWidget(line.dot);
  line.label->setObjectName(QStringLiteral("legendLabel"));
  row->addWidget(line.label, 1);
  line.share->setObjectName(QStringLiteral("legendShare"));
  line.share->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()));
  row->addWidget(line.share);
  line.amount->setObjectName(QStringLiteral("legendAmount"));
  line.amount->setMinimumWidth(96);
  line.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line.amount->setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  row->addWidget(line.amount);
  legend_->addWidget(line.line);
  return line;
}

// Lines are kept and refilled, so a keystroke does not rebuild widgets.
void CostBreakdownBars::showLegend() {
  while (lines_.size() > entries_.size()) {
    // Deleting the line widget also takes it out of the legend layout. Trimming from the back
    // keeps lines_[i] paired with entries_[i].
    delete lines_.back().line;
    lines_.pop_back();
  }
  while (lines_.size() < entries_.size()) lines_.push_back(makeLine());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const LegendLine& line = lines_[i];
    const QString dotStyle = QStringLiteral("background: %1; border-radius: 5px;").arg(entry.color.name());
    // The dot is restyled only when its color changed, which avoids re-polishing it on every
    // refresh.
    if (line.dot->styleSheet() != dotStyle) line.dot->setStyleSheet(dotStyle);
    line.label->setText(entry.label);
    line.share->setText(entry.share);
    line.amount->setText(entry.amountText);
  }
}

}  // namespace plivan
