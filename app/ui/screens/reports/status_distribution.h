#pragma once

#include "core/order/order_report_data.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace plivan {

// How the period's orders spread over the statuses: one painted bar split by status, with its
// figures on hover, and a legend line per status.
class StatusDistribution : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    QString status;
    int weight = 0;  // share of the bar, 1 … 1000
    QColor color;
    QString toolTip;
  };

  explicit StatusDistribution(QWidget* parent = nullptr);
  void setReport(const OrderReportData& report);

  // The orders counted: the period's orders, or the sum of the status counts when that list is empty.
  int total() const { return total_; }
  QString headline() const;
  const std::vector<Segment>& segments() const { return segments_; }
  QStringList legendTexts() const;
  // Where a segment stands on the bar, in the bar's own coordinates, and the hover text at a point.
  QRect segmentRect(int index) const;
  QString toolTipAt(const QPoint& barPoint) const;
  QWidget* bar() const;

  static QColor colorFor(const QString& status);
  static QString percentText(double percent, int decimals);

 private:
  class Bar;

  int total_ = 0;
  std::vector<Segment> segments_;
  Bar* bar_;
  QLabel* empty_;
  QWidget* legend_;
  std::vector<QLabel*> legendLines_;
  std::vector<QLabel*> legendDots_;
};

}  // namespace plivan
