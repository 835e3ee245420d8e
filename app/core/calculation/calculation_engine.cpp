/*
 * Prices a print job: calculate validates the input, takes a cost breakdown from costBreakdown and
 * gets the net price from the risk cost in netPrice, by the job's mode. It then adds VAT,
 * marketplace commission and profit ratios. Values stay exact fractions and round half-up only
 * when stored: two places for money, one for percentages and counts.
 */
#include "core/calculation/calculation_engine.h"

#include "base/errors.h"
#include "base/money/money_utils.h"
#include "core/calculation/calculation_validator.h"

namespace plivan {

namespace {

Decimal r2(const Fraction& value) {
  return MoneyUtils::roundHalfUp(value, 2);
}
Decimal r1(const Fraction& value) {
  return MoneyUtils::roundHalfUp(value, 1);
}
Fraction frac(const Decimal& value) {
  return value.toFraction();
}
Fraction whole(long long value) {
  return Fraction::fromInteger(value);
}

// A given hourly rate wins; otherwise purchase price is spread over lifespan hours, e.g. 20000
// over 5000 h for a 2.5 h print gives 10. Without a positive lifespan the share is zero.
Fraction depreciationShare(const CalculationInput& input) {
  const Fraction hours = frac(input.printTimeHours);
  if (input.hourlyDepreciation) {
    return frac(*input.hourlyDepreciation) * hours;
  }
  if (input.printerPurchasePrice && input.printerLifespanHours && input.printerLifespanHours->sign() > 0) {
    return frac(*input.printerPurchasePrice) / frac(*input.printerLifespanHours) * hours;
  }
  return {};
}

Fraction maintenanceShare(const CalculationInput& input) {
  if (input.annualMaintenanceCost && input.annualMaintenanceCost->sign() > 0 && input.annualWorkingHours &&
      input.annualWorkingHours->sign() > 0) {
    // Example: 1200 a year over 2000 working hours, for a 3 h print, gives 1.8.
    return frac(*input.annualMaintenanceCost) / frac(*input.annualWorkingHours) * frac(input.printTimeHours);
  }
  return {};
}

}  // namespace

CalculationResult CalculationEngine::calculate(const CalculationInput& input) {
  const ValidationResult validation = CalculationValidator::validate(input);
  if (!validation.isValid()) {
    throw ArgumentError(*validation.firstError());
  }

  CalculationResult result;
  result.breakdown = costBreakdown(input);
  const Decimal& riskCost = result.breakdown.riskCost;

  // Example: a risk cost of 50.00 over 125 g gives 0.40 a gram and 8.0 pieces per kg; with zero
  // weight both keep their defaults.
  const Decimal weight = input.totalFilamentWeightGrams();
  if (weight.sign() > 0) {
    result.costPerGram = r2(frac(riskCost) / frac(weight));
    result.piecesPerKgFilament = r1(whole(1000) / frac(weight));
  }

  const TaxSettings& tax = input.taxSettings;
  const MarketplaceSettings& marketplace = input.marketplaceSettings;
  result.netPrice = netPrice(input, riskCost);
  // VAT applies to the already rounded net price: 100.00 at 0.20 gives 120.00 gross and 20.00 VAT.
  result.grossPrice =
      tax.isVat ? r2(frac(result.netPrice) * (whole(1) + frac(tax.vatRate))) : result.netPrice;
  result.vatAmount = result.grossPrice - result.netPrice;
  if (marketplace.isMarketplace) {
    const Decimal& base =
        marketplace.commissionBase == CommissionBase::vatIncluded ? result.grossPrice : result.netPrice;
    // The rate times the chosen base plus the fixed fee is rounded once: 120.00 at 0.15 plus 5
    // gives 23.00.
    result.commissionAmount =
        r2(frac(base) * frac(marketplace.effectiveCommissionRate()) + frac(marketplace.effectiveFixedFee()));
  }
  result.netProfit = result.netPrice - result.commissionAmount - riskCost;
  // Example: net 100.00, commission 0 and risk 80.00 give a profit of 20.00, a margin of 20.0 and
  // a markup of 25.0; a zero divisor skips that ratio.
  if (result.netPrice.sign() > 0) {
    result.profitMarginPercent = r1(frac(result.netProfit) * whole(100) / frac(result.netPrice));
  }
  if (riskCost.sign() > 0) {
    result.markupPercent = r1(frac(result.netProfit) * whole(100) / frac(riskCost));
  }
  return result;
}

CostBreakdown CalculationEngine::costBreakdown(const CalculationInput& input) {
  CostBreakdown b;
  Fraction material;
  for (const FilamentUsage& line : input.filaments) {
    material = material + frac(line.weightGrams) * frac(line.pricePerKg);
  }
  // Lines are summed exactly as grams times price per kg and divided once: 250 g at 600 plus 100 g
  // at 800 gives 230.00.
  b.materialCost = r2(material / whole(1000));
  // Watts times hours gives watt-hours, so dividing by 1000 prices kWh: 200 W for 5 h at 3.00
  // gives 3.00.
  b.electricityCost = r2(frac(input.printerPowerWatts) * frac(input.printTimeHours) *
                         frac(input.electricityPricePerKwh) / whole(1000));
  b.depreciationCost = r2(depreciationShare(input) + maintenanceShare(input));
  b.laborCost = r2(frac(input.manualLaborHours) * frac(input.laborRate));
  b.machineSupervisionCost = r2(frac(input.printTimeHours) * frac(input.machineSupervisionRate));
  Fraction hardware;
  for (const HardwareItem& item : input.hardwareItems) {
    hardware = hardware + frac(item.quantity) * frac(item.unitPrice);
  }
  b.hardwareCost = r2(hardware);
  b.packagingAndShippingCost = MoneyUtils::roundDecimal(input.packagingAndShippingCost);
  // The subtotal adds items that are each already rounded, so it can differ by cents from rounding
  // the exact total once.
  b.subtotal = b.materialCost + b.electricityCost + b.depreciationCost + b.consumablesCost + b.laborCost +
               b.machineSupervisionCost + b.overheadCost + b.hardwareCost + b.packagingAndShippingCost;
  b.riskCost = input.failureRate.applyTo(b.subtotal);
  nameHighestCostItem(b);
  return b;
}

void CalculationEngine::nameHighestCostItem(CostBreakdown& b) {
  // A later item must be strictly larger to win, so ties keep the earlier item.
  const std::pair<const char*, const Decimal*> candidates[] = {
      {"Malzeme", &b.materialCost},
      {"Elektrik", &b.electricityCost},
      {"Amortisman", &b.depreciationCost},
      {"Sarf Parçaları", &b.consumablesCost},
      {"Elle İşçilik", &b.laborCost},
      {"Makine Gözetim", &b.machineSupervisionCost},
      {"Genel Gider", &b.overheadCost},
      {"Ek Donanım", &b.hardwareCost},
      {"Paketleme ve Kargo", &b.packagingAndShippingCost},
  };
  const char* name = "Yok";
  // A candidate must beat the starting amount, a default Decimal, so when none does the name stays
  // Yok.
  Decimal amount;
  for (const auto& [candidate, value] : candidates) {
    if (*value > amount) {
      name = candidate;
      amount = *value;
    }
  }
  b.highestCostItemName = QString::fromUtf8(name);
  b.highestCostItemAmount = amount;
}

Decimal CalculationEngine::netPrice(const CalculationInput& input, const Decimal& riskCost) {
  const CalculationMode* mode = input.calculationMode.get();
  const bool marketplace = input.marketplaceSettings.isMarketplace;
  const Fraction k = frac(riskCost);
  const Fraction f = frac(input.marketplaceSettings.effectiveFixedFee());
  const Fraction c = marketplace ? CalculationValidator::commissionFactor(input) : Fraction();
  if (dynamic_cast<const ReverseMarkupMode*>(mode) != nullptr) {
    // Markup: 80.00 at 0.25 gives 100.00. On a marketplace the price is raised until 100 is left
    // after commission factor c and the fee, e.g. c 0.15 and fee 5 give 105/0.85, 123.53.
    Fraction x = k * (whole(1) + frac(mode->ratio()));
    if (marketplace) {
      x = (x + f) / (whole(1) - c);
    }
    return r2(x);
  }
  if (dynamic_cast<const ReverseMarginMode*>(mode) != nullptr) {
    const Fraction q = frac(mode->ratio());
    // Margin q: 80.00 at 0.20 gives 80/0.8, 100.00; with c 0.15 and fee 5, 85/0.65 gives 130.77.
    return r2(marketplace ? (k + f) / (whole(1) - c - q) : k / (whole(1) - q));
  }
  throw UnsupportedError(QStringLiteral("Bilinmeyen hesaplama modu: ") +
                         (mode != nullptr ? mode->kindName() : QStringLiteral("null")));
}

}  // namespace plivan
