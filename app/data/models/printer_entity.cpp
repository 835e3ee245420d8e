/*
 * Reads a printer from its printers row and writes it back under the same column names. RowReader
 * throws FormatError when id, name, power, purchase price, lifespan or either time is missing or
 * malformed; the remaining columns may be null.
 */
#include "data/models/printer_entity.h"

#include "data/models/row_reader.h"

namespace plivan {

PrinterEntity PrinterEntity::fromMap(const Row& row) {
  const RowReader r(row, "printers");
  PrinterEntity e;
  e.id = r.requiredText("id");
  e.name = r.requiredText("name");
  e.brandModel = r.text("brand_model", {});
  e.powerWatts = r.requiredDouble("power_watts");
  e.purchasePrice = r.requiredDouble("purchase_price");
  e.lifespanHours = r.requiredDouble("lifespan_hours");
  // The three yearly and hourly cost inputs stay unset when null instead of becoming 0, so a
  // missing figure stays distinguishable from a zero one.
  e.hourlyDepreciation = r.optionalDouble("hourly_depreciation");
  e.annualMaintenanceCost = r.optionalDouble("annual_maintenance_cost");
  e.annualWorkingHours = r.optionalDouble("annual_working_hours");
  // A null nozzle diameter becomes 0.4, and a null brand_model an empty string.
  e.nozzleDiameter = r.number("nozzle_diameter", 0.4);
  e.notes = r.optionalText("notes");
  e.createdAt = r.requiredDateTime("created_at");
  e.updatedAt = r.requiredDateTime("updated_at");
  return e;
}

Row PrinterEntity::toMap() const {
  // Unset optional figures are written through Value::fromOptional, the same helper the other
  // records use for their optional columns.
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("name"), name},
             {QStringLiteral("brand_model"), brandModel},
             {QStringLiteral("power_watts"), powerWatts},
             {QStringLiteral("purchase_price"), purchasePrice},
             {QStringLiteral("lifespan_hours"), lifespanHours},
             {QStringLiteral("hourly_depreciation"), Value::fromOptional(hourlyDepreciation)},
             {QStringLiteral("annual_maintenance_cost"), Value::fromOptional(annualMaintenanceCost)},
             {QStringLiteral("annual_working_hours"), Value::fromOptional(annualWorkingHours)},
             {QStringLiteral("nozzle_diameter"), nozzleDiameter},
             {QStringLiteral("notes"), Value::fromOptional(notes)},
             {QStringLiteral("created_at"), createdAt.toString()},
             {QStringLiteral("updated_at"), updatedAt.toString()}};
}

}  // namespace plivan
