/*
 * Maps each stock movement type to its stored text and back, with manual as the fallback in both
 * directions. Text made by stockMovementTypeText always reads back to the same type.
 */
#include "data/models/stock_movement_type.h"

namespace plivan {

QString stockMovementTypeText(StockMovementType type) {
  switch (type) {
    case StockMovementType::initial:
      return QStringLiteral("initial");
    case StockMovementType::usage:
      return QStringLiteral("usage");
    case StockMovementType::returnMovement:
      return QStringLiteral("return");
    case StockMovementType::manual:
      break;
  }
  return QStringLiteral("manual");
}

StockMovementType stockMovementTypeFromText(const QString& text) {
  if (text == QStringLiteral("initial")) return StockMovementType::initial;
  if (text == QStringLiteral("usage")) return StockMovementType::usage;
  // The stored text for returnMovement is "return", not the enumerator's name.
  if (text == QStringLiteral("return")) return StockMovementType::returnMovement;
  return StockMovementType::manual;
}

}  // namespace plivan
