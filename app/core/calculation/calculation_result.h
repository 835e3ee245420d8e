#pragma once

#include "base/money/decimal.h"
#include "core/calculation/cost_breakdown.h"

#include <QString>

namespace plivan {

// What the engine returns: the breakdown and the selling price with its profit figures.
struct CalculationResult {
  CostBreakdown breakdown;
  Decimal netPrice;
  Decimal grossPrice;
  Decimal vatAmount;
  Decimal commissionAmount;
  Decimal netProfit;
  Decimal profitMarginPercent;
  Decimal markupPercent;
  Decimal costPerGram;
  Decimal piecesPerKgFilament;

  QString formattedNetPrice() const;
  QString formattedGrossPrice() const;
  QString formattedVatAmount() const;
  QString formattedCommissionAmount() const;
  QString formattedNetProfit() const;
  QString formattedRiskCost() const;
  QString formattedCostPerGram() const;
  QString formattedPiecesPerKg() const;
};

}  // namespace plivan
