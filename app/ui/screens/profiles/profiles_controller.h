#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/consumable_entity.h"
#include "data/models/hardware_preset_entity.h"
#include "data/models/material_entity.h"
#include "data/models/printer_entity.h"

#include <QObject>
#include <QString>

#include <vector>

namespace plivan {

// The profiles screen without its widgets: the four lists as last read, the reading error if the
// last read failed, and the writes, each through its table's repository.
class ProfilesController : public QObject {
  Q_OBJECT

 public:
  ProfilesController(SqliteDatabase& database, const Clock& clock, QObject* parent = nullptr);

  // Reads printers, materials, hardware presets and consumables, in this order. On a database
  // error the lists stay as they were and the error is kept until a read succeeds.
  void reload();
  bool hasError() const { return !error_.isEmpty(); }
  const QString& error() const { return error_; }

  const std::vector<PrinterEntity>& printers() const { return printers_; }
  const std::vector<MaterialEntity>& materials() const { return materials_; }
  const std::vector<HardwarePresetEntity>& hardwarePresets() const { return presets_; }
  const std::vector<ConsumableEntity>& consumables() const { return consumables_; }

  // Each write replaces the stored row whole (or removes it) and reads the lists again; a database
  // error is thrown to the caller after the lists are read again.
  void savePrinter(const PrinterEntity& printer);
  void saveMaterial(const MaterialEntity& material);
  void saveHardwarePreset(const HardwarePresetEntity& preset);
  void saveConsumable(const ConsumableEntity& consumable);
  void removePrinter(const QString& id);
  void removeMaterial(const QString& id);
  void removeHardwarePreset(const QString& id);
  void removeConsumable(const QString& id);

  const Clock& clock() const { return clock_; }

 signals:
  // After every read, successful or not.
  void reloaded();

 private:
  template <typename Write>
  void writeAndReload(Write write);

  SqliteDatabase& database_;
  const Clock& clock_;
  std::vector<PrinterEntity> printers_;
  std::vector<MaterialEntity> materials_;
  std::vector<HardwarePresetEntity> presets_;
  std::vector<ConsumableEntity> consumables_;
  QString error_;
};

}  // namespace plivan
