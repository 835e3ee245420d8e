/*
 * Pairs each cost item with its display label in a fixed order. The five main items are listed as
 * they are, even at zero or below. The four optional ones are reached through pointers, and a
 * negative amount is dropped just like zero. Subtotal, risk cost and the highest item are never
 * listed.
 */
#include "core/calculation/cost_breakdown.h"

namespace plivan {

std::vector<std::pair<QString, Decimal>> CostBreakdown::itemsMap() const {
  std::vector<std::pair<QString, Decimal>> items{
      {QStringLiteral("Malzeme (Filament)"), materialCost},
      {QStringLiteral("Elektrik"), electricityCost},
      {QStringLiteral("Yazıcı Amortismanı"), depreciationCost},
      {QStringLiteral("Sarf Parçaları"), consumablesCost},
      {QStringLiteral("Elle İşçilik"), laborCost},
  };
  const std::pair<QString, const Decimal*> optionalItems[] = {
      {QStringLiteral("Makine Gözetim"), &machineSupervisionCost},
      {QStringLiteral("Genel Sabit Gider"), &overheadCost},
      {QStringLiteral("Ek Donanım (Vida/Mıknatıs)"), &hardwareCost},
      {QStringLiteral("Paketleme ve Kargo"), &packagingAndShippingCost},
  };
  for (const auto& [label, amount] : optionalItems) {
    if (amount->sign() > 0) {
      items.emplace_back(label, *amount);
    }
  }
  return items;
}

}  // namespace plivan
