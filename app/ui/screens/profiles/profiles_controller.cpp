/*
 * Reads and writes the four profile tables, building a short-lived repository for each call from
 * the shared database and clock. reload reads all four lists into locals before moving any into
 * the members, so a failure part way through leaves every list as it was. It emits reloaded either
 * way. Every write goes through writeAndReload, which reads the lists again after the write
 * whether it succeeded or threw.
 */
#include "ui/screens/profiles/profiles_controller.h"

#include "data/repositories/consumable_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/printer_repository.h"
#include "ui/ui_logging.h"

#include <exception>

namespace plivan {

ProfilesController::ProfilesController(SqliteDatabase& database, const Clock& clock, QObject* parent)
    : QObject(parent), database_(database), clock_(clock) {}

void ProfilesController::reload() {
  // If any read throws, none of the moves below run, so the four lists never mix old and new data.
  try {
    auto printers = PrinterRepository(database_, clock_).getAll();
    auto materials = MaterialRepository(database_, clock_).getAll();
    auto presets = HardwarePresetRepository(database_, clock_).getAll();
    auto consumables = ConsumableRepository(database_, clock_).getAll();
    printers_ = std::move(printers);
    materials_ = std::move(materials);
    presets_ = std::move(presets);
    consumables_ = std::move(consumables);
    error_.clear();
  } catch (const std::exception& e) {
    error_ = QString::fromUtf8(e.what());
    // An exception with no message gets a fixed text, because an empty error_ would make hasError
    // report success.
    if (error_.isEmpty()) error_ = QStringLiteral("Veritabanı okunamadı.");
    qCWarning(plivanUi) << "profiles could not be read:" << e.what();
  }
  // Emitted on success and on failure; listeners check hasError.
  emit reloaded();
}

template <typename Write>
void ProfilesController::writeAndReload(Write write) {
  try {
    write();
  } catch (...) {
    reload();
    throw;
  }
  reload();
}

void ProfilesController::savePrinter(const PrinterEntity& printer) {
  // Captures by reference; the lambda runs before writeAndReload returns, so the references are
  // still valid.
  writeAndReload([&] { PrinterRepository(database_, clock_).insert(printer); });
}

void ProfilesController::saveMaterial(const MaterialEntity& material) {
  writeAndReload([&] { MaterialRepository(database_, clock_).insert(material); });
}

void ProfilesController::saveHardwarePreset(const HardwarePresetEntity& preset) {
  writeAndReload([&] { HardwarePresetRepository(database_, clock_).insert(preset); });
}

void ProfilesController::saveConsumable(const ConsumableEntity& consumable) {
  writeAndReload([&] { ConsumableRepository(database_, clock_).insert(consumable); });
}

void ProfilesController::removePrinter(const QString& id) {
  writeAndReload([&] { PrinterRepository(database_, clock_).remove(id); });
}

void ProfilesController::removeMaterial(const QString& id) {
  writeAndReload([&] { MaterialRepository(database_, clock_).remove(id); });
}

void ProfilesController::removeHardwarePreset(const QString& id) {
  writeAndReload([&] { HardwarePresetRepository(database_, clock_).remove(id); });
}

void ProfilesController::removeConsumable(const QString& id) {
  writeAndReload([&] { ConsumableRepository(database_, clock_).remove(id); });
}

}  // namespace plivan
