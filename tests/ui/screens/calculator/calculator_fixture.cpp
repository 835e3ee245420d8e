/*
 * Gives each calculator test its own database file in a temporary folder, opened when the fixture
 * is built, and a controller created and started only on first use, so tests can seed data before
 * the controller first reads it. Helpers write materials and spools straight through the
 * repository and stock service, copy sample files into the folder and run imports to completion.
 * Every message the controller requests is appended to messages_ in order.
 */
#include "calculator_fixture.h"

#include "base/money/money_utils.h"
#include "core/file_import/message_channel.h"
#include "core/stock/stock_service.h"
#include "data/database/app_database.h"
#include "data/repositories/material_repository.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QFile>

namespace plivan::test {

// Members start in declaration order, so dir_ and clock_ exist before the database is opened at a
// path inside dir_.
CalculatorFixture::CalculatorFixture()
    : database_(AppDatabase::openAt(dir_.filePath(QStringLiteral("plivan.db")), clock_)),
      sharedFiles_(MessageChannel::unanswered(QStringLiteral("test/shared_file"))) {}

CalculatorController& CalculatorFixture::controller() {
  if (!controller_) {
    controller_ = std::make_unique<CalculatorController>(*database_, clock_);
    // Connected before start() so that messages raised while starting are recorded too.
    QObject::connect(
        controller_.get(), &CalculatorController::messageRequested,
        [this](CalculatorMessageKind kind, const QString& text) { messages_.emplace_back(kind, text); });
    controller_->start(sharedFiles_);
  }
  return *controller_;
}

MaterialEntity CalculatorFixture::addMaterial(const QString& id, const QString& name, const QString& color,
                                              double price, double spoolWeight, int ageMinutes) {
  MaterialEntity material;
  material.id = id;
  material.name = name;
  material.color = color;
  material.spoolPrice = price;
  material.spoolWeightGrams = spoolWeight;
  // Both stamps sit ageMinutes before 12:59, e.g. 2 gives 12:57; only 0 to 59 keeps the minute
  // within that hour.
  material.createdAt = material.updatedAt = LocalDateTime(2024, 1, 1, 12, 59 - ageMinutes);
  MaterialRepository(*database_, clock_).insert(material);
  return material;
}

SpoolWithStock CalculatorFixture::addSpool(const QString& materialId, double grams,
                                           std::optional<double> price) {
  return StockService(*database_, clock_)
      .createSpool({.materialId = materialId, .purchasePrice = price, .initialWeightGrams = grams});
}

QString CalculatorFixture::sample(const QString& fixture, const QString& name) {
  const QString path = dir_.filePath(name);
  // QFile::copy does not overwrite, so an earlier copy under the same name is removed first.
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(fixturePath(QStringLiteral("calculator/") + fixture), path));
  return path;
}

void CalculatorFixture::importFile(const QString& path) {
  // Blocks until the import task finishes, so a pending import is in place when this returns.
  runTask(controller().importFilePath(path));
}

QString CalculatorFixture::grossPriceText() {
  const auto& result = controller().lastResult();
  return result ? result->formattedGrossPrice() : QString();
}

}  // namespace plivan::test
