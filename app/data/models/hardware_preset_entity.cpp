/*
 * Reads a hardware preset from its hardware_presets row and writes it back under the same column
 * names. name, unit_price and both times are required, and RowReader throws when any of them is
 * missing or malformed.
 */
#include "data/models/hardware_preset_entity.h"

#include "data/models/row_reader.h"

namespace plivan {

HardwarePresetEntity HardwarePresetEntity::fromMap(const Row& row) {
  const RowReader r(row, "hardware_presets");
  HardwarePresetEntity e;
  e.id = r.requiredText("id");
  e.name = r.requiredText("name");
  e.unitPrice = r.requiredDouble("unit_price");
  // A null category falls back to Genel, the same default the struct uses.
  e.category = r.text("category", QStringLiteral("Genel"));
  e.notes = r.optionalText("notes");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  return e;
}

Row HardwarePresetEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("name"), name},
             {QStringLiteral("unit_price"), unitPrice},
             {QStringLiteral("category"), category},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()}};
}

}  // namespace plivan
