#pragma once

#include "core/calculation/cost_breakdown.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace plivan {

// How the subtotal splits into cost items: one stacked bar and a legend line per item.
class CostBreakdownBars : public QWidget {
  Q_OBJECT

 public:
  struct Entry {
    QString label;
    Decimal amount;
    int weight = 0;  // share of the bar, 1 … 1000, so every item stays visible
    QColor color;
    QString share;  // "%12,5"
    QString amountText;
  };

  explicit CostBreakdownBars(QWidget* parent = nullptr);
  void setBreakdown(const CostBreakdown& breakdown);
  const std::vector<Entry>& entries() const { return entries_; }

  // The items above 0 in display order; empty when there are none or the subtotal is 0.
  static std::vector<Entry> entriesOf(const CostBreakdown& breakdown);
  static QColor colorFor(const QString& label);

 private:
  class Bar;
  void rebuildLegend();

  std::vector<Entry> entries_;
  Bar* bar_;
  QLabel* empty_;
  QVBoxLayout* legend_;
};

}  // namespace plivan
