/*
 * Converts a stock movement between its row in "stock_movements" and its fields. fromMap reads
 * through RowReader, so id, spool_id, grams and both timestamps are required and fail on a bad
 * row, while type, the sync columns and the optional texts take defaults. toMap writes the same
 * eleven columns back.
 */
#include "data/models/stock_movement_entity.h"

#include "data/models/row_reader.h"

namespace plivan {

StockMovementEntity StockMovementEntity::fromMap(const Row& row) {
  const RowReader r(row, "stock_movements");
  StockMovementEntity e;
  e.id = r.requiredText("id");
  e.spoolId = r.requiredText("spool_id");
  // A missing type reads as "manual", and unknown text also becomes manual.
  e.type = stockMovementTypeFromText(r.text("type", QStringLiteral("manual")));
  // The amount has no default: a row whose grams is missing or NULL fails instead of counting as
  // zero grams.
  e.grams = r.requiredDouble("grams");
  e.printJobId = r.optionalText("print_job_id");
  e.notes = r.optionalText("notes");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  e.guncellemeZamani = r.integer("guncelleme_zamani", 0);
  e.silindi = r.integer("silindi", 0);
  e.cihazId = r.text("cihaz_id", {});
  return e;
}

Row StockMovementEntity::toMap() const {
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("spool_id"), spoolId},
             {QStringLiteral("type"), stockMovementTypeText(type)},
             {QStringLiteral("grams"), grams},
             {QStringLiteral("print_job_id"), Value::fromOptional(printJobId)},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()},
             {QStringLiteral("guncelleme_zamani"), guncellemeZamani},
             {QStringLiteral("silindi"), silindi},
             {QStringLiteral("cihaz_id"), cihazId}};
}

}  // namespace plivan
