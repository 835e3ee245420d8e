/*
 * Sets up a test environment whose services run on a database file in a temporary folder, with a
 * test clock that moves only when told to. The constructor sets the database path variable before
 * it creates the services. The destructor drops the services before the other members go. The
 * helpers write materials and spools, and read back stored rows, movements and remaining grams.
 * Each helper builds a short-lived repository or stock service on the same database and clock.
 */
#include "spool_fixture.h"

#include "core/stock/stock_service.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"

#include <chrono>

namespace plivan::test {

SpoolFixture::SpoolFixture() {
  EXPECT_TRUE(folder_.isValid());
  // This must come before services_ is emplaced, so the variable is already set when the services
  // are constructed.
  qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
  // services_ is an optional so that construction can wait until the path variable is set.
  services_.emplace(clock_);
}

SpoolFixture::~SpoolFixture() {
  // The services go first, while the clock and the temporary folder they were built on still
  // exist.
  services_.reset();
}

SqliteDatabase& SpoolFixture::database() {
  return services_->database.database();
}

MaterialEntity SpoolFixture::addMaterial(const QString& id, const QString& name, const QString& type,
                                         const QString& color) {
  MaterialEntity material;
  material.id = id;
  material.name = name;
  material.type = type;
  material.color = color;
  // Creation and update times get the same instant from the test clock.
  material.createdAt = material.updatedAt = clock_.now();
  MaterialRepository(database(), clock_).insert(material);
  // Kept so that a controller or tab built later can be given this same list through materials().
  materials_.append(material);
  return material;
}

SpoolWithStock SpoolFixture::addSpool(const QString& materialId, double grams, std::optional<QString> label,
                                      std::optional<double> price, double threshold) {
  clock_.advance(std::chrono::seconds(1));
  return StockService(database(), clock_)
      .createSpool({.materialId = materialId,
                    .name = std::move(label),
                    .purchasePrice = price,
                    .initialWeightGrams = grams,
                    .lowStockThresholdGrams = threshold});
}

void SpoolFixture::setRemaining(const QString& spoolId, double grams) {
  // Moving the clock first gives the weighing a timestamp after every earlier write.
  clock_.advance(std::chrono::seconds(1));
  StockService(database(), clock_).adjustStock(spoolId, grams, QStringLiteral("test"));
}

std::optional<SpoolEntity> SpoolFixture::stored(const QString& spoolId) {
  return SpoolRepository(database(), clock_).getById(spoolId);
}

std::vector<StockMovementEntity> SpoolFixture::movementsOf(const QString& spoolId) {
  return StockMovementRepository(database(), clock_).getAllForSpool(spoolId);
}

double SpoolFixture::remainingOf(const QString& spoolId) {
  // The remaining grams come from the movement ledger, not from a field of the spool row.
  return StockMovementRepository(database(), clock_).getRemainingGrams(spoolId);
}

}  // namespace plivan::test
