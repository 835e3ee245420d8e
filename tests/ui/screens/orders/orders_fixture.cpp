/*
 * Sets up and supports the orders screen tests: a database file in a temporary folder, a test
 * clock, and order and customer services, all built when each test starts. Helpers store
 * customers, orders moved through the status workflow, and print jobs that draw on one shared
 * spool, in the same way the services do. Other helpers check accessible names on controls and
 * deliver queued Qt events. The destructor removes any open windows before the members they read
 * are destroyed.
 */
#include "orders_fixture.h"

#include "core/order/order_status.h"
#include "core/stock/stock_service.h"
#include "data/database/app_database.h"
#include "data/models/material_entity.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/print_job_repository.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <chrono>

namespace plivan::test {

// Members are built in the order they are declared. dir_ and clock_ exist before the database
// opens its file, and both services are built after the database they take.
OrdersFixture::OrdersFixture()
    : database_(AppDatabase::openAt(dir_.filePath(QStringLiteral("plivan.db")), clock_)),
      orders_(std::make_unique<OrderService>(*database_, clock_)),
      customers_(std::make_unique<CustomerService>(*database_, clock_)) {}

// The body runs before the members are destroyed, so any widget still open is deleted while the
// database is still alive.
OrdersFixture::~OrdersFixture() {
  // Dialogs left open by a test go before the database they read.
  for (QWidget* widget : QApplication::topLevelWidgets()) delete widget;
}

CustomerEntity OrdersFixture::addCustomer(const QString& name, const std::optional<QString>& phone,
                                          const std::optional<QString>& email) {
  // Moving the clock 1 ms per record gives each customer a distinct timestamp, so lists sorted by
  // time come out in a fixed order.
  clock_.advance(std::chrono::milliseconds(1));
  return customers_->createCustomer({.name = name, .phone = phone, .email = email});
}

OrderEntity OrdersFixture::addOrder(const QString& title, const std::optional<QString>& customerId,
                                    double total, const QString& status) {
  clock_.advance(std::chrono::milliseconds(1));
  const OrderWithItems created = orders_->createOrder(customerId, {}, title);
  // One item of quantity 1: with total 100, the values passed are 60 and 100.
  orders_->addOrderItem(QStringLiteral("Parça"), created.order.id, 1, total * 0.6, total);
  static const QStringList path{OrderStatus::confirmed, OrderStatus::inProduction, OrderStatus::delivered};
  // Cancelled is set in a single step. Any other status walks the path confirmed, inProduction,
  // delivered and stops once it reaches the target. "quote" stops before the first step and stays
  // as created. A status not on the path ends at delivered.
  if (status == OrderStatus::cancelled) {
    orders_->updateOrderStatus(created.order.id, status);
  } else {
    for (const QString& step : path) {
      if (status == OrderStatus::quote) break;
      orders_->updateOrderStatus(created.order.id, step);
      if (step == status) break;
    }
  }
  return reload(created.order.id);
}

OrderEntity OrdersFixture::reload(const QString& orderId) {
  return orders_->getOrderWithItems(orderId).value().order;
}

PrintJobEntity OrdersFixture::addPrintJob(const QString& name, double gross, double netProfit, double grams) {
  // The material and spool are created on the first call only. Later jobs draw from the same
  // spool, so its remaining weight keeps falling.
  if (spoolId_.isEmpty()) {
    MaterialEntity material;
    material.id = QStringLiteral("mat_pla");
    material.name = QStringLiteral("PLA Siyah");
    material.color = QStringLiteral("#000000");
    material.spoolPrice = 600;
    material.spoolWeightGrams = 1000;
    material.createdAt = material.updatedAt = clock_.now();
    MaterialRepository(*database_, clock_).insert(material);
    spoolId_ = StockService(*database_, clock_)
                   .createSpool({.materialId = material.id, .initialWeightGrams = 1000})
                   .spool.id;
  }
  // Advancing 1 ms makes each job id, taken from the clock's microseconds, differ from the one
  // before.
  clock_.advance(std::chrono::milliseconds(1));
  PrintJobEntity job;
  job.id = QString::number(clock_.epochMicroseconds());
  job.jobName = name;
  job.printerName = QStringLiteral("Bambu Lab P1S");
  job.totalFilamentGrams = grams;
  job.createdAt = clock_.now();
  job.inputSnapshotJson = QStringLiteral("{}");
  job.resultSnapshotJson = QStringLiteral("{}");
  job.sellingPriceGross = gross;
  job.netProfit = netProfit;
  // Example: gross 500 and net profit 300 give a risk cost of 200.
  job.riskCost = gross - netProfit;
  PrintJobRepository(*database_, clock_).insert(job);
  StockService(*database_, clock_).recordPrintJobUsage(name, job.id, {{spoolId_, grams}});
  return job;
}

double OrdersFixture::spoolRemaining() {
  for (const SpoolWithStock& spool : StockService(*database_, clock_).getAllSpoolsWithStock(true)) {
    if (spool.spool.id == spoolId_) return spool.remainingGrams;
  }
  // -1 means no spool with spoolId_ was listed, for example before any addPrintJob call.
  return -1;
}

void OrdersFixture::setVat(bool enabled, double rate) {
  AppSettingsRepository settings(*database_, clock_);
  // Read, change two fields, save: every other setting is written back as it was read.
  AppSettingsEntity current = settings.getSettings();
  current.isVatEnabled = enabled;
  current.vatRate = rate;
  settings.saveSettings(current);
}

int OrdersFixture::expectNamedControls(QWidget& root) {
  int checked = 0;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    // Scroll bars are skipped, and so is any widget that would not be visible while root is shown.
    if (qobject_cast<QScrollBar*>(widget) || !widget->isVisibleTo(&root)) continue;
    const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                         qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                         qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractItemView*>(widget);
    // Only input controls are checked; labels and containers are passed over.
    if (!control) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(accessible, nullptr);
    if (!accessible) continue;
    // On failure the message gives the class name and objectName, so the unnamed control can be
    // found.
    EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    ++checked;
  }
  return checked;
}

void OrdersFixture::deliverEvents() {
  // Qt's processEvents does not run deferred deletions, so these are sent separately. The three
  // rounds also deliver events that were posted by handlers in an earlier round.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace plivan::test
