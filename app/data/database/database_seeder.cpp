/*
 * Fills an empty database with example printers, materials, hardware presets and consumables
 * through their repositories, all in one transaction. Each kind is checked on its own: a table
 * where getAll already returns rows is left untouched, and only the empty tables get their
 * examples. Every example row has a fixed seed_ id and the same timestamp, read once from the
 * clock.
 */
#include "data/database/database_seeder.h"

#include "data/database/sqlite_transaction.h"
#include "data/repositories/consumable_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/printer_repository.h"

namespace plivan {

namespace {

// Decodes the literals as UTF-8 so that Turkish letters in names, colours and categories come
// through intact.
QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

void seedPrinters(SqliteDatabase& database, const Clock& clock, const LocalDateTime& now) {
  PrinterRepository repository(database, clock);
  // Any existing printer, whatever its origin, skips the whole printer set.
  if (!repository.getAll().empty()) return;
  for (const PrinterEntity& printer : DatabaseSeeder::examplePrinters(now)) repository.insert(printer);
}

void seedMaterials(SqliteDatabase& database, const Clock& clock, const LocalDateTime& now) {
  MaterialRepository repository(database, clock);
  if (!repository.getAll().empty()) return;
  struct Seed {
    const char* id;
    const char* name;
    const char* brand;
    const char* type;
    const char* color;
    double density;
    double price;
  };
  // Each seed fills only id, name, brand, type, colour, density and price. Every spool weight is
  // set to 1000 grams below, and the other fields keep whatever MaterialEntity starts with.
  const Seed seeds[] = {
      {"seed_mat_1", "eSUN PLA+ Siyah", "eSUN", "PLA", "Siyah", 1.24, 650},
      {"seed_mat_2", "Porima PETG Beyaz", "Porima", "PETG", "Beyaz", 1.27, 580},
      {"seed_mat_3", "Bambu Lab PLA Kırmızı", "Bambu Lab", "PLA", "Kırmızı", 1.24, 800},
  };
  for (const Seed& seed : seeds) {
    MaterialEntity material;
    material.id = text(seed.id);
    material.name = text(seed.name);
    material.brand = text(seed.brand);
    material.type = text(seed.type);
    material.color = text(seed.color);
    material.density = seed.density;
    material.spoolWeightGrams = 1000;
    material.spoolPrice = seed.price;
    material.createdAt = material.updatedAt = now;
    repository.insert(material);
  }
}

void seedHardware(SqliteDatabase& database, const Clock& clock, const LocalDateTime& now) {
  HardwarePresetRepository repository(database, clock);
  if (!repository.getAll().empty()) return;
  struct Seed {
    const char* id;
    const char* name;
    const char* category;
    double unitPrice;
  };
  const Seed seeds[] = {
      {"seed_hw_1", "M3x10 İnbus Civata", "Vida & Somun", 0.75},
      {"seed_hw_2", "6x3 Neodimyum Mıknatıs", "Mıknatıs", 2.5},
      {"seed_hw_3", "M3 Pirinç Heat-Set Insert", "Insert", 1.5},
  };
  for (const Seed& seed : seeds) {
    HardwarePresetEntity preset;
    preset.id = text(seed.id);
    preset.name = text(seed.name);
    preset.category = text(seed.category);
    preset.unitPrice = seed.unitPrice;
    preset.createdAt = preset.updatedAt = now;
    repository.insert(preset);
  }
}

void seedConsumables(SqliteDatabase& database, const Clock& clock, const LocalDateTime& now) {
  ConsumableRepository repository(database, clock);
  if (!repository.getAll().empty()) return;
  // printerId is not set for either consumable, and the plate below also gets no warning
  // threshold.
  ConsumableEntity nozzle;
  nozzle.id = text("seed_con_1");
  nozzle.name = text("Sertleştirilmiş Çelik Nozzle 0.4");
  nozzle.price = 350;
  nozzle.lifespanHours = 500;
  nozzle.usedHours = 65;
  nozzle.warningThresholdHours = 450;
  nozzle.createdAt = nozzle.updatedAt = now;
  repository.insert(nozzle);

  ConsumableEntity plate;
  plate.id = text("seed_con_2");
  plate.name = text("PEI Dokulu Manyetik Tabla");
  plate.price = 600;
  plate.lifespanHours = 1200;
  plate.usedHours = 120;
  plate.createdAt = plate.updatedAt = now;
  repository.insert(plate);
}

}  // namespace

// Shared through the header with other callers; `now` becomes both the created and the updated
// time. The first printer leaves hourlyDepreciation unset and gives a maintenance cost and annual
// hours instead. The second sets hourlyDepreciation to 5.0 and leaves those two unset.
std::vector<PrinterEntity> DatabaseSeeder::examplePrinters(const LocalDateTime& now) {
  PrinterEntity first;
  first.id = QStringLiteral("seed_printer_1");
  first.name = QStringLiteral("Bambu Lab P1S");
  first.brandModel = QStringLiteral("Bambu Lab");
  first.powerWatts = 200;
  first.purchasePrice = 28000;
  first.lifespanHours = 5000;
  first.nozzleDiameter = 0.4;
  first.annualMaintenanceCost = 1500;
  first.annualWorkingHours = 1200;
  first.notes = QStringLiteral("Atölye ana yazıcısı");
  first.createdAt = first.updatedAt = now;

  PrinterEntity second;
  second.id = QStringLiteral("seed_printer_2");
  second.name = QStringLiteral("Creality Ender 3 V3");
  second.brandModel = QStringLiteral("Creality");
  second.powerWatts = 150;
  second.purchasePrice = 12000;
  second.lifespanHours = 3000;
  second.nozzleDiameter = 0.4;
  second.hourlyDepreciation = 5.0;
  second.createdAt = second.updatedAt = now;
  return {first, second};
}

void DatabaseSeeder::seedIfEmpty(SqliteDatabase& database, const Clock& clock) {
  // One commit for all example rows instead of one disk sync per row.
  SqliteTransaction transaction(database);
  const LocalDateTime now = clock.now();
  // If any seeding step throws, the commit below is never reached.
  seedPrinters(database, clock, now);
  seedMaterials(database, clock, now);
  seedHardware(database, clock, now);
  seedConsumables(database, clock, now);
  transaction.commit();
}

}  // namespace plivan
