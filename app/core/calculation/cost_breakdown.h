#pragma once

#include "base/money/decimal.h"

#include <QString>

#include <utility>
#include <vector>

namespace plivan {

// The cost items of one result, each rounded to kuruş.
struct CostBreakdown {
  Decimal materialCost;
  Decimal electricityCost;
  Decimal depreciationCost;
  Decimal consumablesCost;
  Decimal laborCost;
  Decimal machineSupervisionCost;
  Decimal overheadCost;
  Decimal hardwareCost;
  Decimal packagingAndShippingCost;
  Decimal subtotal;
  Decimal riskCost;
  QString highestCostItemName = QStringLiteral("Yok");
  Decimal highestCostItemAmount;

  Decimal riskBufferAmount() const { return riskCost - subtotal; }
  // Labelled items for display: the first five always, the last four only when above 0.
  std::vector<std::pair<QString, Decimal>> itemsMap() const;
};

}  // namespace plivan
