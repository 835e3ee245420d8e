/*
 * Lists, saves and deletes rows of the "hardware_presets" table. Saving passes the entity's full
 * row map and the clock to repository::insertStamped, and removal deletes the row with the given
 * id.
 */
#include "data/repositories/hardware_preset_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("hardware_presets");
}  // namespace

std::vector<HardwarePresetEntity> HardwarePresetRepository::getAll() {
  return repository::readAll<HardwarePresetEntity>(database_, kTable,
                                                   {{}, {}, QStringLiteral("category ASC, name ASC"), {}});
}

void HardwarePresetRepository::insert(const HardwarePresetEntity& entity) {
  repository::insertStamped(database_, clock_, kTable, entity.toMap());
}

void HardwarePresetRepository::remove(const QString& id) {
  // An unknown id removes nothing.
  database_.remove(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
