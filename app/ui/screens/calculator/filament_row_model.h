#pragma once

#include "core/stock/spool_with_stock.h"
#include "data/models/material_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

// One filament line of the calculator as the user sees it: the texts as typed, the chosen
// material and spool, and the material's active spools to choose from.
struct FilamentRowModel {
  std::optional<MaterialEntity> material;
  QString colorLabel;
  QString gramsText;
  QString priceText;
  std::optional<SpoolWithStock> spool;
  std::vector<SpoolWithStock> spools;
  // Set when the user edits the price, so a spool's price no longer overwrites it.
  bool priceTypedByHand = false;
};

}  // namespace plivan
