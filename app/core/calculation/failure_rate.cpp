/*
 * Builds a failure rate from a ratio or a percent, refusing anything below 0 or at 1 and above. It
 * then applies the rate as a cost buffer rounded to kuruş.
 */
#include "core/calculation/failure_rate.h"

#include "base/errors.h"

namespace plivan {

FailureRate FailureRate::fromRatio(const Decimal& ratio) {
  if (ratio.sign() < 0) {
    throw ArgumentError(QStringLiteral("Hata oranı negatif olamaz."));
  }
  if (ratio >= Decimal::fromInteger(1)) {
    throw ArgumentError(QStringLiteral("Hata oranı %100 veya üzeri olamaz."));
  }
  return FailureRate{ratio};
}

FailureRate FailureRate::fromPercentage(const MoneyUtils::AnyValue& percent) {
  return fromRatio(MoneyUtils::parseDecimal(percent).percentToRatio());
}

Decimal FailureRate::percentage() const {
  return ratio * Decimal::fromInteger(100);
}

Decimal FailureRate::applyTo(const Decimal& amount) const {
  // A zero rate still rounds the amount, so the result has kuruş precision either way.
  if (ratio.isZero()) {
    return MoneyUtils::roundDecimal(amount);
  }
  const Decimal divisor = Decimal::fromInteger(1) - ratio;
  // This can only trigger for a FailureRate whose ratio was set without going through fromRatio.
  if (divisor.sign() <= 0) {
    throw ArgumentError(QStringLiteral("Hata payı böleni pozitif olmalıdır."));
  }
  // The division is done on exact fractions with a single half-up rounding at the end. For
  // example, 10 TL at 10 % gives 10 / 0.9 = 11.111…, which rounds to 11.11.
  return MoneyUtils::roundHalfUp(amount.toFraction() / divisor.toFraction(), 2);
}

QString FailureRate::toString() const {
  return MoneyUtils::formatNumber(percentage(), 1) + QLatin1Char('%');
}

}  // namespace plivan
