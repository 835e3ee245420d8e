/*
 * Computes the per-unit costs shown on the profile cards and turns them into card text. Every
 * numeric helper guards its division, so a zero or negative divisor yields 0 instead of infinity.
 * The text helpers wrap those numbers with their units, and consumableInWarning decides whether a
 * consumable card is flagged. Every function here depends only on the one record it is given.
 */
#include "ui/screens/profiles/profile_figures.h"

#include "base/money/money_utils.h"

#include <charconv>

namespace plivan::ProfileFigures {

double printerHourlyDepreciation(const PrinterEntity& printer) {
  // A stored value wins even when it is 0, because the optional is tested for presence, not size.
  if (printer.hourlyDepreciation) return *printer.hourlyDepreciation;
  // Example: 20000 TL over a 5000 hour lifespan gives 4 TL per hour.
  return printer.lifespanHours > 0 ? printer.purchasePrice / printer.lifespanHours : 0.0;
}

double materialPricePerKilogram(const MaterialEntity& material) {
  // Example: 650 TL for a 1000 g spool gives 650 TL/kg; the same price for 750 g gives about
  // 866.67 TL/kg.
  return material.spoolWeightGrams > 0 ? material.spoolPrice / material.spoolWeightGrams * 1000.0 : 0.0;
}

double consumableCostPerHour(const ConsumableEntity& consumable) {
  // Example: a 350 TL part with a 500 hour lifespan costs 0.7 TL per hour.
  return consumable.lifespanHours > 0 ? consumable.price / consumable.lifespanHours : 0.0;
}

bool consumableInWarning(const ConsumableEntity& consumable) {
  // An explicit threshold is compared as plain doubles, and used hours exactly equal to it already
  // count.
  if (consumable.warningThresholdHours) return consumable.usedHours >= *consumable.warningThresholdHours;
  // Compared exactly, as the decimals the user typed: in binary 13 × 0.9 is a hair above 11.7, so
  // a part used 11.7 of 13 hours would miss its warning.
  return MoneyUtils::parseDecimal(consumable.usedHours) * Decimal::fromInteger(10) >=
         MoneyUtils::parseDecimal(consumable.lifespanHours) * Decimal::fromInteger(9);
}

QString plainDecimal(double value) {
  char buffer[32];
  // With no format given, to_chars writes the shortest text that reads back to the same double and
  // always uses a point, whatever the locale; 32 bytes is enough for any double.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  QString text = QString::fromLatin1(buffer, end - buffer);
  // Example: 0.4 stays "0.4" and 1.0 comes out as "1", which becomes "1.0"; exponent forms such as
  // "1e-05" are left as they are.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

QString printerSubtitle(const PrinterEntity& printer) {
  QString line;
  // The brand and model, with its separator, are added only when present, so the line never starts
  // with a bullet.
  if (!printer.brandModel.isEmpty()) line = printer.brandModel + QStringLiteral(" • ");
  return line + MoneyUtils::formatNumber(printer.powerWatts, 0) + QStringLiteral(" W • ") +
         plainDecimal(printer.nozzleDiameter) + QStringLiteral(" mm Nozzle");
}

QString materialSubtitle(const MaterialEntity& material) {
  return material.type + QStringLiteral(" • ") + material.color + QStringLiteral(" • ") +
         MoneyUtils::formatNumber(material.spoolWeightGrams, 0) + QStringLiteral(" g");
}

QString consumableUsage(const ConsumableEntity& consumable) {
  // The remaining hours come from the entity's own remainingHours(), and every hour count is
  // formatted with 0 as the precision argument.
  return QStringLiteral("Kullanılan: ") + MoneyUtils::formatNumber(consumable.usedHours, 0) +
         QStringLiteral(" sa / Ömür: ") + MoneyUtils::formatNumber(consumable.lifespanHours, 0) +
         QStringLiteral(" sa (Kalan: ") + MoneyUtils::formatNumber(consumable.remainingHours(), 0) +
         QStringLiteral(" sa)");
}

QString printerFigure(const PrinterEntity& printer) {
  // The per-hour rate, with the stored hourly depreciation taking precedence, is followed by the
  // "TL/sa" unit.
  return MoneyUtils::formatNumber(printerHourlyDepreciation(printer)) + QStringLiteral(" TL/sa");
}

QString materialFigure(const MaterialEntity& material) {
  // A spool weight that is not above 0 shows as "0 TL/kg", never as infinity.
  return MoneyUtils::formatNumber(materialPricePerKilogram(material)) + QStringLiteral(" TL/kg");
}

QString materialSpoolPrice(const MaterialEntity& material) {
  return MoneyUtils::formatNumber(material.spoolPrice) + QStringLiteral(" TL / makara");
}

QString hardwareFigure(const HardwarePresetEntity& preset) {
  return MoneyUtils::formatNumber(preset.unitPrice) + QStringLiteral(" TL / adet");
}

QString consumableFigure(const ConsumableEntity& consumable) {
  // A lifespan that is not above 0 shows as a zero hourly cost.
  return MoneyUtils::formatNumber(consumableCostPerHour(consumable)) + QStringLiteral(" TL/sa");
}

}  // namespace plivan::ProfileFigures
