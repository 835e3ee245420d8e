/*
 * Builds each reports test on a fresh database inside a temporary folder, with a test clock fixed
 * before the program's services are constructed. The add* helpers write rows straight through the
 * repositories over the same connection that the services hold, so a tab sees them on its next
 * load. openTab then builds a ReportsTab over those services, points its CSV export into the
 * temporary folder, shows it and waits for the first report.
 */
#include "reports_fixture.h"

#include "data/models/material_entity.h"
#include "data/models/spool_entity.h"
#include "data/models/stock_movement_entity.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"

#include <QTest>

namespace plivan::test {

void ReportsFixture::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  clock_.setNow(LocalDateTime(2025, 3, 14, 10, 0));
  // The path is set before services_ is emplaced. That keeps the database file inside folder_,
  // which every test gets new.
  qputenv("PLIVAN_DB_PATH", folder_.filePath(QStringLiteral("plivan.db")).toUtf8());
  services_.emplace(clock_);
}

void ReportsFixture::TearDown() {
  services_.reset();
}

OrderEntity ReportsFixture::addOrder(const OrderRow& row) {
  OrderEntity order;
  // counter_ is shared with addMovement, so order and movement ids never repeat within a test.
  // Counter 7 yields "ord_7" and an order number ending in "007".
  ++counter_;
  order.id = QStringLiteral("ord_%1").arg(counter_);
  order.orderNumber = QStringLiteral("SIP-2025-%1").arg(counter_, 3, 10, QLatin1Char('0'));
  order.title = QStringLiteral("Sipariş %1").arg(counter_);
  order.status = row.status;
  order.totalPrice = row.total;
  order.totalCost = row.cost;
  order.paidAmount = row.paid;
  order.customerId = row.customerId;
  order.customerName = row.customerName;
  order.orderDate = row.date;
  order.isArchived = row.archived;
  // Seconds and milliseconds come from the counter, so each order gets a distinct creation time
  // that rises with insertion order.
  order.createdAt = LocalDateTime(2025, 1, 1, 0, 0, counter_ % 60, counter_);
  order.updatedAt = order.createdAt;
  OrderRepository(db(), clock_).insert(order);
  return order;
}

void ReportsFixture::addMaterial(const QString& id, const QString& name) {
  MaterialEntity material;
  material.id = id;
  material.name = name;
  material.createdAt = LocalDateTime(2025, 1, 1);
  material.updatedAt = material.createdAt;
  MaterialRepository(db(), clock_).insert(material);
}

void ReportsFixture::addSpool(const QString& id, const QString& materialId,
                              const std::optional<QString>& label) {
  SpoolEntity spool;
  spool.id = id;
  spool.materialId = materialId;
  spool.name = label;
  spool.createdAt = LocalDateTime(2025, 1, 2);
  spool.updatedAt = spool.createdAt;
  SpoolRepository(db(), clock_).insert(spool);
}

void ReportsFixture::addMovement(const QString& spoolId, StockMovementType type, double grams,
                                 const LocalDateTime& when) {
  StockMovementEntity movement;
  movement.id = QStringLiteral("mov_%1").arg(++counter_);
  movement.spoolId = spoolId;
  movement.type = type;
  movement.grams = grams;
  movement.createdAt = when;
  movement.updatedAt = when;
  StockMovementRepository(db(), clock_).insert(movement);
}

bool ReportsFixture::waitForReport(ReportsTab& tab) {
  // Polls while processing events, so the controller's work can finish; returns false if it is
  // still loading after ten seconds.
  return QTest::qWaitFor([&] { return !tab.controller().isLoading(); }, 10000);
}

std::unique_ptr<ReportsTab> ReportsFixture::openTab(int width, int height) {
  auto tab = std::make_unique<ReportsTab>(*services_);
  // Set before show(), so any export from the first loaded report lands under the temporary
  // folder.
  tab->controller().setExportFolder(exportFolder());
  tab->resize(width, height);
  tab->show();
  // EXPECT rather than ASSERT, so the tab is still returned; callers then check isShowingReport or
  // isShowingError themselves.
  EXPECT_TRUE(waitForReport(*tab));
  return tab;
}

}  // namespace plivan::test
