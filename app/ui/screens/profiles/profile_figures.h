#pragma once

#include "data/models/consumable_entity.h"
#include "data/models/hardware_preset_entity.h"
#include "data/models/material_entity.h"
#include "data/models/printer_entity.h"

#include <QString>

namespace plivan {

// The figures the profile cards show for pricing, each from one stored record.
namespace ProfileFigures {

// TL per print hour: the stored hourly depreciation when set (also when it is 0), otherwise
// purchase price / lifespan, or 0 when the lifespan is not above 0.
double printerHourlyDepreciation(const PrinterEntity& printer);
// TL per kilogram: spool price / spool grams × 1000, or 0 when the grams are not above 0.
double materialPricePerKilogram(const MaterialEntity& material);
// TL per hour of use: price / lifespan, or 0 when the lifespan is not above 0.
double consumableCostPerHour(const ConsumableEntity& consumable);
// The used hours reach the warning threshold, or 90 % of the lifespan when there is no threshold.
bool consumableInWarning(const ConsumableEntity& consumable);

// Plain decimal text with at least one decimal and a point: 0.4, 1.0.
QString plainDecimal(double value);

// The card lines below each record's name.
QString printerSubtitle(const PrinterEntity& printer);
QString materialSubtitle(const MaterialEntity& material);
QString consumableUsage(const ConsumableEntity& consumable);

// The right-hand figures.
QString printerFigure(const PrinterEntity& printer);
QString materialFigure(const MaterialEntity& material);
QString materialSpoolPrice(const MaterialEntity& material);
QString hardwareFigure(const HardwarePresetEntity& preset);
QString consumableFigure(const ConsumableEntity& consumable);

}  // namespace ProfileFigures

}  // namespace plivan
