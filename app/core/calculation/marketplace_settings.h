#pragma once

#include "base/money/decimal.h"
#include "base/money/money_utils.h"
#include "core/calculation/commission_base.h"

namespace plivan {

// The commission of a sales marketplace. The marketplace adds VAT to its commission invoice;
// sellers who cannot reclaim it (commissionVatIsCost) pay commission and fee 20 % higher.
struct MarketplaceSettings {
  bool isMarketplace = false;
  Decimal commissionRate;
  Decimal fixedFee;
  CommissionBase commissionBase = CommissionBase::vatExcluded;
  bool commissionVatIsCost = false;

  static MarketplaceSettings fromPercentage(CommissionBase commissionBase,
                                            const MoneyUtils::AnyValue& commissionPercent,
                                            bool commissionVatIsCost, bool isMarketplace,
                                            const MoneyUtils::AnyValue& fixedFee);

  // Always 0.20, whatever the settings say.
  static Decimal commissionVatRate();
  Decimal effectiveCommissionRate() const;
  Decimal effectiveFixedFee() const;
};

}  // namespace plivan
