#pragma once

#include "ui/widgets/plivan_card.h"

class QLabel;

namespace plivan {

class CostBreakdownBars;
class PlivanButton;
struct CostBreakdown;

// "Maliyet Dağılımı": the breakdown bars, the risk buffer and the way to the explanation.
class BreakdownCard : public PlivanCard {
  Q_OBJECT

 public:
  explicit BreakdownCard(QWidget* parent = nullptr);
  void setBreakdown(const CostBreakdown& breakdown);

  CostBreakdownBars* bars() const { return bars_; }
  PlivanButton* explainButton() const { return explain_; }
  QLabel* bufferLine() const { return buffer_; }

 signals:
  void explainRequested();

 private:
  CostBreakdownBars* bars_;
  PlivanButton* explain_;
  QWidget* bufferRow_;
  QLabel* buffer_;
};

}  // namespace plivan
