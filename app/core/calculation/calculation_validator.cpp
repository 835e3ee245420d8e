/*
 * Checks an input in two passes that append to one message list. checkValues applies sign and size
 * bounds to the numbers, then checkMode tests the target ratio against what the marketplace
 * commission leaves of the net price. Every message is kept, in the order checked, so the user
 * sees all problems at once. An empty list yields ValidationResult::valid().
 */
#include "core/calculation/calculation_validator.h"

namespace plivan {

namespace {

// Function-local statics build each bound once, on first use.
const Decimal& one() {
  static const Decimal value = Decimal::fromInteger(1);
  return value;
}

const Decimal& maxFilamentGrams() {
  static const Decimal value = Decimal::fromInteger(1000000);
  return value;
}

// The same bound holds for print hours and for watts.
const Decimal& maxHoursOrWatts() {
  static const Decimal value = Decimal::fromInteger(100000);
  return value;
}

}  // namespace

ValidationResult CalculationValidator::validate(const CalculationInput& input) {
  QStringList errors;
  checkValues(input, errors);
  checkMode(input, errors);
  return errors.isEmpty() ? ValidationResult::valid() : ValidationResult::failure(std::move(errors));
}

// Example: with an effective commission rate of 0.2 charged on the VAT-included price and an
// effective VAT rate of 0.2, the factor is 1.2 × 0.2 = 0.24 of the net price. On the net price it
// would stay 0.2.
Fraction CalculationValidator::commissionFactor(const CalculationInput& input) {
  const Fraction rate = input.marketplaceSettings.effectiveCommissionRate().toFraction();
  if (input.marketplaceSettings.commissionBase != CommissionBase::vatIncluded) {
    return rate;
  }
  return (Fraction::fromInteger(1) + input.taxSettings.effectiveRate().toFraction()) * rate;
}

void CalculationValidator::checkValues(const CalculationInput& input, QStringList& errors) {
  const auto negative = [](const Decimal& value) {
    return value.sign() < 0;
  };
  const auto presentAndNegative = [](const std::optional<Decimal>& value) {
    return value && value->sign() < 0;
  };
  int line = 0;
  for (const FilamentUsage& filament : input.filaments) {
    ++line;
    if (negative(filament.weightGrams)) {
      errors << QString::number(line) + QStringLiteral(". filament satırı ağırlığı negatif olamaz.");
    }
    if (negative(filament.pricePerKg)) {
      errors << QString::number(line) + QStringLiteral(". filament satırı kg fiyatı negatif olamaz.");
    }
  }
  // Hardware messages name the item instead of its position.
  for (const HardwareItem& item : input.hardwareItems) {
    if (negative(item.quantity)) errors << item.name + QStringLiteral(" adedi negatif olamaz.");
    if (negative(item.unitPrice)) errors << item.name + QStringLiteral(" birim fiyatı negatif olamaz.");
  }
  // Every rule is evaluated up front and paired with its message, and this order is the order the
  // messages appear. Optional printer values are checked only when present, and the lifespan must
  // be strictly positive, not just non-negative. The failure-rate bounds repeat those in
  // FailureRate::fromRatio.
  const std::pair<bool, const char*> rules[] = {
      {negative(input.printTimeHours), "Baskı süresi negatif olamaz."},
      {negative(input.printerPowerWatts), "Yazıcı gücü negatif olamaz."},
      {negative(input.electricityPricePerKwh), "Elektrik fiyatı negatif olamaz."},
      {negative(input.manualLaborHours), "Elle işçilik süresi negatif olamaz."},
      {negative(input.laborRate), "İşçilik saatlik ücreti negatif olamaz."},
      {negative(input.machineSupervisionRate), "Makine gözetim saatlik ücreti negatif olamaz."},
      {negative(input.packagingAndShippingCost), "Paketleme ve kargo ücreti negatif olamaz."},
      {presentAndNegative(input.hourlyDepreciation), "Saatlik amortisman bedeli negatif olamaz."},
      {presentAndNegative(input.printerPurchasePrice), "Yazıcı satın alma fiyatı negatif olamaz."},
      {input.printerLifespanHours && input.printerLifespanHours->sign() <= 0,
       "Yazıcı ekonomik ömrü pozitif olmalıdır."},
      {presentAndNegative(input.annualMaintenanceCost), "Yıllık bakım gideri negatif olamaz."},
      {presentAndNegative(input.annualWorkingHours), "Yıllık tahmini çalışma saati negatif olamaz."},
      {negative(input.failureRate.ratio), "Hata oranı negatif olamaz."},
      {input.failureRate.ratio >= one(), "Hata oranı %100 veya üzeri olamaz."},
      {input.totalFilamentWeightGrams() > maxFilamentGrams(),
       "Toplam filament ağırlığı çok büyük (azami 1.000.000 g)."},
      {input.printTimeHours > maxHoursOrWatts(), "Baskı süresi çok büyük (azami 100.000 saat)."},
      {input.printerPowerWatts > maxHoursOrWatts(), "Yazıcı gücü çok büyük (azami 100.000 W)."},
  };
  for (const auto& [broken, message] : rules) {
    if (broken) errors << QString::fromUtf8(message);
  }
}

void CalculationValidator::checkMode(const CalculationInput& input, QStringList& errors) {
  // A missing mode adds no message here.
  if (!input.calculationMode) return;
  const Fraction q = input.calculationMode->ratio().toFraction();
  const bool marketplace = input.marketplaceSettings.isMarketplace;
  // room is the share of the net price left after commission, or 1 without a marketplace. Example:
  // a commission factor of 0.24 leaves room 0.76.
  const Fraction room = Fraction::fromInteger(1) - (marketplace ? commissionFactor(input) : Fraction());
  // Kinds are told apart by dynamic_cast; any other subclass passes this check with no message.
  if (dynamic_cast<const ReverseMarginMode*>(input.calculationMode.get()) != nullptr) {
    if (q.sign() < 0) errors << QStringLiteral("Kâr marjı negatif olamaz.");
    if (q >= Fraction::fromInteger(1)) errors << QStringLiteral("Kâr marjı %100 veya üzeri olamaz.");
    // The margin must stay strictly below room. With room 0.76, a margin of 0.76 or more is
    // refused, because nothing would be left to cover cost.
    if (marketplace && (room - q).sign() <= 0) {
      errors << QStringLiteral(
          "Komisyon ve kâr marjı toplamı %100 veya üzeri olamaz; bu oranlarla kâr elde etmek matematiksel "
          "olarak "
          "imkansızdır.");
    }
  } else if (dynamic_cast<const ReverseMarkupMode*>(input.calculationMode.get()) != nullptr) {
    if (q.sign() < 0) errors << QStringLiteral("Markup oranı negatif olamaz.");
    // Markup has no upper bound of its own; it only needs some room left after commission.
    if (marketplace && room.sign() <= 0) {
      errors << QStringLiteral("Pazaryeri komisyon çarpanı %100 veya üzeri olamaz.");
    }
  }
}

}  // namespace plivan
