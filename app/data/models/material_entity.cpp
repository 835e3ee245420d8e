/*
 * Converts a material between its database row and its struct, using the same column names in both
 * directions. Only id, name, spool_price and the two times must be present; the other columns fall
 * back to defaults or stay unset.
 */
#include "data/models/material_entity.h"

#include "data/models/row_reader.h"

namespace plivan {

MaterialEntity MaterialEntity::fromMap(const Row& row) {
  const RowReader r(row, "materials");
  MaterialEntity e;
  e.id = r.requiredText("id");
  e.name = r.requiredText("name");
  e.brand = r.text("brand", {});
  e.type = r.text("type", QStringLiteral("PLA"));
  e.color = r.text("color", QStringLiteral("Varsayılan"));
  // A null density or spool weight takes the struct default, 1.24 and 1000 grams, so a row with
  // only the required columns still yields a complete material.
  e.density = r.number("density", 1.24);
  e.spoolWeightGrams = r.number("spool_weight_grams", 1000.0);
  // The empty spool weight stays unset when null rather than taking a default.
  e.spoolEmptyWeightGrams = r.optionalDouble("spool_empty_weight_grams");
  e.spoolPrice = r.requiredDouble("spool_price");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  return e;
}

Row MaterialEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("name"), name},
             {QStringLiteral("brand"), brand},
             {QStringLiteral("type"), type},
             {QStringLiteral("color"), color},
             {QStringLiteral("density"), density},
             {QStringLiteral("spool_weight_grams"), spoolWeightGrams},
             {QStringLiteral("spool_empty_weight_grams"), Value::fromOptional(spoolEmptyWeightGrams)},
             {QStringLiteral("spool_price"), spoolPrice},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()}};
}

}  // namespace plivan
