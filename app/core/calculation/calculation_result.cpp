/*
 * Turns the result's figures into display text. Each money amount goes through
 * MoneyUtils::formatTL, and the risk cost is read from the breakdown. Cost per gram gets a " / g"
 * suffix, and pieces per kilogram is a one-place number followed by "adet". Profit margin and
 * markup percent have no formatter here.
 */
#include "core/calculation/calculation_result.h"

#include "base/money/money_utils.h"

namespace plivan {

QString CalculationResult::formattedNetPrice() const {
  return MoneyUtils::formatTL(netPrice);
}
QString CalculationResult::formattedGrossPrice() const {
  return MoneyUtils::formatTL(grossPrice);
}
QString CalculationResult::formattedVatAmount() const {
  return MoneyUtils::formatTL(vatAmount);
}
QString CalculationResult::formattedCommissionAmount() const {
  return MoneyUtils::formatTL(commissionAmount);
}
QString CalculationResult::formattedNetProfit() const {
  return MoneyUtils::formatTL(netProfit);
}
QString CalculationResult::formattedRiskCost() const {
  return MoneyUtils::formatTL(breakdown.riskCost);
}

QString CalculationResult::formattedCostPerGram() const {
  return MoneyUtils::formatTL(costPerGram) + QStringLiteral(" / g");
}

QString CalculationResult::formattedPiecesPerKg() const {
  return MoneyUtils::formatNumber(piecesPerKgFilament, 1) + QStringLiteral(" adet");
}

}  // namespace plivan
