#pragma once

#include "core/app_services.h"
#include "core/stock/spool_with_stock.h"
#include "data/models/material_entity.h"
#include "data/models/stock_movement_entity.h"
#include "support/test_clock.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {

// The program's objects over a fresh database file in a private folder, on a clock that moves
// only when a test says so.
class SpoolFixture : public ::testing::Test {
 protected:
  SpoolFixture();
  ~SpoolFixture() override;

  SqliteDatabase& database();
  MaterialEntity addMaterial(const QString& id, const QString& name,
                             const QString& type = QStringLiteral("PLA"),
                             const QString& color = QStringLiteral("Siyah"));
  // A new spool one second after the previous one, so the newest-first order is fixed.
  SpoolWithStock addSpool(const QString& materialId, double grams,
                          std::optional<QString> label = std::nullopt,
                          std::optional<double> price = std::nullopt, double threshold = 100.0);
  // Books a weighing so that the spool has `grams` left.
  void setRemaining(const QString& spoolId, double grams);
  std::optional<SpoolEntity> stored(const QString& spoolId);
  std::vector<StockMovementEntity> movementsOf(const QString& spoolId);
  double remainingOf(const QString& spoolId);
  QList<MaterialEntity> materials() const { return materials_; }

  QTemporaryDir folder_;
  TestClock clock_;
  std::optional<AppServices> services_;
  QList<MaterialEntity> materials_;
};

}  // namespace plivan::test
