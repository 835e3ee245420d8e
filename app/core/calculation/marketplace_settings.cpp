/*
 * Turns percentage inputs into marketplace settings and gives the commission rate and fixed fee
 * actually paid: nothing off a marketplace, and both raised by the fixed VAT rate when that VAT is
 * a cost.
 */
#include "core/calculation/marketplace_settings.h"

namespace plivan {

MarketplaceSettings MarketplaceSettings::fromPercentage(CommissionBase commissionBase,
                                                        const MoneyUtils::AnyValue& commissionPercent,
                                                        bool commissionVatIsCost, bool isMarketplace,
                                                        const MoneyUtils::AnyValue& fixedFee) {
  // The commission percent is stored as a ratio through percentToRatio, while the fixed fee is
  // kept as parsed.
  return MarketplaceSettings{isMarketplace, MoneyUtils::parseDecimal(commissionPercent).percentToRatio(),
                             MoneyUtils::parseDecimal(fixedFee), commissionBase, commissionVatIsCost};
}

Decimal MarketplaceSettings::commissionVatRate() {
  return Decimal(20, 2);
}

Decimal MarketplaceSettings::effectiveCommissionRate() const {
  // Off a marketplace both effective figures are a default Decimal, whatever rate or fee is
  // stored.
  if (!isMarketplace) return {};
  if (!commissionVatIsCost) return commissionRate;
  // For example a 0.15 rate with VAT as a cost becomes 0.15 × 1.20 = 0.18; the fixed fee below is
  // scaled the same way.
  return commissionRate * (Decimal::fromInteger(1) + commissionVatRate());
}

Decimal MarketplaceSettings::effectiveFixedFee() const {
  if (!isMarketplace) return {};
  if (!commissionVatIsCost) return fixedFee;
  return fixedFee * (Decimal::fromInteger(1) + commissionVatRate());
}

}  // namespace plivan
