#pragma once

#include "core/order/order_report_data.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace plivan {

// Six months of delivered revenue and net profit as pairs of bars, painted; hovering a bar tells
// its figures, and the accessible description reads all of them.
class TrendChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBarArea = 90;  // the height of the tallest bar
  static constexpr int kMinBar = 4;

  struct Bar {
    QString monthLabel;  // "Mar", the label's first word
    int height = 0;
    QColor color;
    QString toolTip;
  };

  explicit TrendChart(QWidget* parent = nullptr);

  void setTrends(const std::vector<MonthlyFinancialTrend>& trends);
  // The largest revenue or profit of the months, at least 0; nothing is drawn unless it is above 0.
  double maxValue() const { return max_; }
  bool hasData() const { return max_ > 0; }
  // Per month the revenue bar, then the profit bar.
  const std::vector<Bar>& bars() const { return bars_; }
  // Where the bar stands in the widget, for hovering.
  QRect barRect(int index) const;
  // The hover text of the bar under `point`, empty beside the bars.
  QString toolTipAt(const QPoint& point) const;

  // `value` ÷ `max`, limited to 0…1, on kBarArea pixels and never below kMinBar.
  static int barHeight(double value, double max);
  static QColor revenueColor() { return QColor(0x0F, 0x76, 0x6E); }
  static QColor profitColor() { return QColor(0x15, 0x80, 0x3D); }

  // The bar chosen with the arrow keys (its figures show as with hovering), or -1.
  int focusedBar() const { return focusedBar_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int baseline() const;
  int groupWidth() const;

  std::vector<Bar> bars_;
  double max_ = 0.0;
  int focusedBar_ = -1;
};

}  // namespace plivan
