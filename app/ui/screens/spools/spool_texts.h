#pragma once

#include "core/stock/spool_with_stock.h"
#include "data/models/material_entity.h"
#include "data/models/stock_movement_entity.h"

#include <QColor>
#include <QString>

#include <optional>

namespace plivan::spool_texts {

// Fixed decimals with a point, on the double's exact value, ties away from zero ("120.0").
QString pointNumber(double value, int decimals);
// Fixed decimals with a comma, as amounts are written ("650,00").
QString commaNumber(double value, int decimals);

// "PLA Siyah (PLA • Siyah)"; "Bilinmeyen Filament" when the material is gone.
QString materialLine(const std::optional<MaterialEntity>& material);
// The name a spool is listed under: with its material's name when the material is known.
QString displayName(const SpoolWithStock& spool, const std::optional<MaterialEntity>& material);

// At most one: "Arşivde", "Bitti" or, for an active spool at or under its threshold, "Düşük Stok!".
QString badge(const SpoolWithStock& spool);
// "Kalan: 120.0 g / 1000 g"
QString remainingLine(const SpoolWithStock& spool);
// Remaining over the starting net weight, in 0..100; 0 when the starting weight is not above 0.
double fillPercent(const SpoolWithStock& spool);
// "%12.0"
QString percentText(const SpoolWithStock& spool);
// Amber when low, green from 30 % up, orange below.
QColor fillColor(const SpoolWithStock& spool);
// "650,00 TL/kg" and "Alış: 650,00 TL", or empty when the spool has no price or no starting weight.
QString pricePerKgText(const SpoolWithStock& spool);
QString purchaseText(const SpoolWithStock& spool);

// "İlk Giriş", "Baskıda Kullanım", "Elle Düzeltme", "İade (Geri Alma)"
QString movementLabel(StockMovementType type);
// "+25.0 g" / "-30.0 g"
QString movementAmount(double grams);
// Red for a negative amount, teal for the opening entry, green for other positive ones.
QColor movementColor(const StockMovementEntity& movement);
// The difference a weighing would book: "+12.0 g" or "-70.0 g".
QString differenceText(double difference);

}  // namespace plivan::spool_texts
