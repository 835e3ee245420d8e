#pragma once

#include "core/app_services.h"
#include "data/models/order_entity.h"
#include "support/test_clock.h"
#include "ui/screens/reports/reports_tab.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {

struct OrderRow {
  QString status;
  double total = 0;
  double cost = 0;
  double paid = 0;
  std::optional<QString> customerId{};
  std::optional<QString> customerName{};
  LocalDateTime date = LocalDateTime(2025, 3, 10, 12, 0);
  bool archived = false;
};

// The program's objects over a fresh database file, on a clock standing at Friday 14 March 2025,
// 10:00 local time; CSV files go to a private folder.
class ReportsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  SqliteDatabase& db() { return services_->database.database(); }
  OrderEntity addOrder(const OrderRow& row);
  void addMaterial(const QString& id, const QString& name);
  void addSpool(const QString& id, const QString& materialId, const std::optional<QString>& label);
  void addMovement(const QString& spoolId, StockMovementType type, double grams, const LocalDateTime& when);
  // A shown tab whose first report has arrived.
  std::unique_ptr<ReportsTab> openTab(int width = 1280, int height = 900);
  static bool waitForReport(ReportsTab& tab);
  QString exportFolder() const { return folder_.filePath(QStringLiteral("belgeler")); }

  QTemporaryDir folder_;
  TestClock clock_;
  std::optional<AppServices> services_;
  int counter_ = 0;
};

}  // namespace plivan::test
