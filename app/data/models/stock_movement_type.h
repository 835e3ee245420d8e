#pragma once

#include <QString>

namespace plivan {

// In display order.
enum class StockMovementType { initial, usage, manual, returnMovement };

QString stockMovementTypeText(StockMovementType type);
// Any text that is not a known type reads as manual.
StockMovementType stockMovementTypeFromText(const QString& text);

}  // namespace plivan
