/*
 * Turns a spool, its material and its ledger movements into the Turkish texts and colours that the
 * spool screens show. Every number goes through MoneyUtils::formatNumber: pointNumber turns its
 * comma into a point for grams and percentages, and commaNumber keeps the comma for money.
 * fillPercent feeds both percentText and fillColor, and hasPriceLine gates both price texts, so
 * they appear or vanish together. The functions keep no state.
 */
#include "ui/screens/spools/spool_texts.h"

#include "base/money/money_utils.h"
#include "ui/theme/app_theme.h"

#include <algorithm>

namespace plivan::spool_texts {

QString pointNumber(double value, int decimals) {
  QString text = MoneyUtils::formatNumber(value, decimals);
  // formatNumber writes a comma separator, as commaNumber's "650,00" shows, so replacing every
  // comma gives the point form used for grams.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text;
}

QString commaNumber(double value, int decimals) {
  return MoneyUtils::formatNumber(value, decimals);
}

QString materialLine(const std::optional<MaterialEntity>& material) {
  if (!material) return QStringLiteral("Bilinmeyen Filament");
  return material->name + QStringLiteral(" (") + material->type + QStringLiteral(" • ") + material->color +
         QStringLiteral(")");
}

QString displayName(const SpoolWithStock& spool, const std::optional<MaterialEntity>& material) {
  // The material name is passed only when the material is known; otherwise nullopt leaves the name
  // to the spool alone.
  return spool.spool.displayName(material ? std::optional<QString>(material->name) : std::nullopt);
}

QString badge(const SpoolWithStock& spool) {
  // Archived and finished are settled first, so a finished spool at 0 g reads "Bitti" and never
  // "Düşük Stok!". Only an active spool reaches the low-stock test, and an active spool that is
  // not low gets an empty string.
  switch (spool.spool.status) {
    case SpoolStatus::archived:
      return QStringLiteral("Arşivde");
    case SpoolStatus::finished:
      return QStringLiteral("Bitti");
    case SpoolStatus::active:
      break;
  }
  return spool.isLowStock() ? QStringLiteral("Düşük Stok!") : QString();
}

QString remainingLine(const SpoolWithStock& spool) {
  return QStringLiteral("Kalan: ") + pointNumber(spool.remainingGrams, 1) + QStringLiteral(" g / ") +
         pointNumber(spool.spool.initialWeightGrams, 0) + QStringLiteral(" g");
}

double fillPercent(const SpoolWithStock& spool) {
  const double initial = spool.spool.initialWeightGrams;
  // Written as !(initial > 0) so that zero, negative and NaN weights all return 0 before the
  // division. Example: 120 g left of 1000 g gives 12.0; 1100 g clamps to 100; a negative remainder
  // clamps to 0.
  if (!(initial > 0)) return 0.0;
  return std::clamp(spool.remainingGrams / initial * 100.0, 0.0, 100.0);
}

QString percentText(const SpoolWithStock& spool) {
  return QStringLiteral("%") + pointNumber(fillPercent(spool), 1);
}

QColor fillColor(const SpoolWithStock& spool) {
  // Low stock wins over the percentage. A 1000 g spool with a 400 g threshold and 350 g left is at
  // 35 %, yet it shows amber.
  if (spool.isLowStock()) return AppTheme::warning();
  if (fillPercent(spool) >= 30.0) return AppTheme::success();
  return QColor(0xEA, 0x58, 0x0C);
}

namespace {
bool hasPriceLine(const SpoolWithStock& spool) {
  // The weight check guards the division in pricePerKgText. Example: 400 TL for 500 g gives 400 /
  // 500 * 1000 = 800,00 TL/kg.
  return spool.spool.purchasePrice && *spool.spool.purchasePrice > 0 && spool.spool.initialWeightGrams > 0;
}
}  // namespace

QString pricePerKgText(const SpoolWithStock& spool) {
  if (!hasPriceLine(spool)) return {};
  return commaNumber(*spool.spool.purchasePrice / spool.spool.initialWeightGrams * 1000.0, 2) +
         QStringLiteral(" TL/kg");
}

QString purchaseText(const SpoolWithStock& spool) {
  if (!hasPriceLine(spool)) return {};
  return QStringLiteral("Alış: ") + commaNumber(*spool.spool.purchasePrice, 2) + QStringLiteral(" TL");
}

QString movementLabel(StockMovementType type) {
  switch (type) {
    case StockMovementType::initial:
      return QStringLiteral("İlk Giriş");
    case StockMovementType::usage:
      return QStringLiteral("Baskıda Kullanım");
    case StockMovementType::manual:
      return QStringLiteral("Elle Düzeltme");
    case StockMovementType::returnMovement:
      return QStringLiteral("İade (Geri Alma)");
  }
  // Reached only for a value outside the four enumerators; such a movement is labelled as a manual
  // correction.
  return QStringLiteral("Elle Düzeltme");
}

QString movementAmount(double grams) {
  // Zero takes the plus sign ("+0.0 g"); a negative amount carries its own minus from the number
  // text.
  return (grams >= 0 ? QStringLiteral("+") : QString()) + pointNumber(grams, 1) + QStringLiteral(" g");
}

QColor movementColor(const StockMovementEntity& movement) {
  // The sign is tested before the type, so a negative opening entry is still red.
  if (movement.grams < 0) return AppTheme::error();
  if (movement.type == StockMovementType::initial) return AppTheme::primary();
  return AppTheme::success();
}

QString differenceText(double difference) {
  // Uses the same sign and format as a ledger movement amount.
  return movementAmount(difference);
}

}  // namespace plivan::spool_texts
