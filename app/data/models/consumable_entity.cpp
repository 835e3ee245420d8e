/*
 * Converts a consumable between its database row and its struct. fromMap reads each column through
 * RowReader, which throws FormatError naming the consumables table when a required column is
 * missing or of the wrong kind. toMap writes the same column names back, with both times as text.
 */
#include "data/models/consumable_entity.h"

#include "data/models/row_reader.h"

namespace plivan {

ConsumableEntity ConsumableEntity::fromMap(const Row& row) {
  const RowReader r(row, "consumables");
  ConsumableEntity e;
  e.id = r.requiredText("id");
  e.name = r.requiredText("name");
  e.price = r.requiredDouble("price");
  e.lifespanHours = r.requiredDouble("lifespan_hours");
  e.printerId = r.optionalText("printer_id");
  // A null or absent used_hours reads as 0, so a part with no logged hours starts unused.
  e.usedHours = r.number("used_hours", 0.0);
  e.warningThresholdHours = r.optionalDouble("warning_threshold_hours");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  return e;
}

Row ConsumableEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("name"), name},
             {QStringLiteral("price"), price},
             {QStringLiteral("lifespan_hours"), lifespanHours},
             {QStringLiteral("printer_id"), Value::fromOptional(printerId)},
             {QStringLiteral("used_hours"), usedHours},
             {QStringLiteral("warning_threshold_hours"), Value::fromOptional(warningThresholdHours)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()}};
}

}  // namespace plivan
