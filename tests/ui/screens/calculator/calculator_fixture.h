#pragma once

#include "base/time/system_clock.h"
#include "core/file_import/shared_file_service.h"
#include "core/stock/spool_with_stock.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/sqlite_database.h"
#include "data/models/material_entity.h"
#include "ui/screens/calculator/calculator_controller.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {

// A real database file in a private folder, the computer's clock, a private shared-file stream and
// sync notifier, and every bottom message the calculator asked for.
class CalculatorFixture : public ::testing::Test {
 protected:
  CalculatorFixture();

  // The controller over this database, started; messages are collected.
  CalculatorController& controller();
  MaterialEntity addMaterial(const QString& id, const QString& name, const QString& color, double price,
                             double spoolWeight = 1000, int ageMinutes = 0);
  SpoolWithStock addSpool(const QString& materialId, double grams,
                          std::optional<double> price = std::nullopt);
  // Copies a checked-in sample into the temp folder under the given name.
  QString sample(const QString& fixture, const QString& name);
  // Imports and waits until the worker has read the file.
  void importFile(const QString& path);
  QString grossPriceText();

  QTemporaryDir dir_;
  SystemClock clock_;
  std::unique_ptr<SqliteDatabase> database_;
  SharedFileService sharedFiles_;
  SyncUpdateNotifier syncNotifier_;
  std::unique_ptr<CalculatorController> controller_;
  std::vector<std::pair<CalculatorMessageKind, QString>> messages_;
};

}  // namespace plivan::test
