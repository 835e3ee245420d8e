#pragma once

#include "core/order/customer_service.h"
#include "core/order/order_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/sqlite_database.h"
#include "data/models/print_job_entity.h"
#include "support/test_clock.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {

// A real database file in a private folder, a clock the test moves, the services over them and
// helpers that store customers, orders and priced print jobs the way the program does.
class OrdersFixture : public ::testing::Test {
 protected:
  OrdersFixture();
  ~OrdersFixture() override;

  SqliteDatabase& db() { return *database_; }
  CustomerEntity addCustomer(const QString& name, const std::optional<QString>& phone = std::nullopt,
                             const std::optional<QString>& email = std::nullopt);
  // An order with one free item of `total` TL (cost 60 %), moved to `status` along the workflow.
  OrderEntity addOrder(const QString& title, const std::optional<QString>& customerId = std::nullopt,
                       double total = 100.0, const QString& status = QStringLiteral("quote"));
  OrderEntity reload(const QString& orderId);
  // A saved job that took `grams` from a fresh spool of 1 000 g; spoolId() names that spool.
  PrintJobEntity addPrintJob(const QString& name, double gross, double netProfit, double grams);
  double spoolRemaining();
  void setVat(bool enabled, double rate);
  // Lets queued change announcements reach their listeners.
  static void deliverEvents();
  // Every control under `root` (buttons, fields, choices, lists) has a name a screen reader can say;
  // the number of controls checked.
  static int expectNamedControls(QWidget& root);
  // The dialog of type T that `parent` has open right now, or null.
  template <typename T>
  static T* shown(QWidget& parent) {
    for (T* dialog : parent.findChildren<T*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  QTemporaryDir dir_;
  TestClock clock_;
  std::unique_ptr<SqliteDatabase> database_;
  SyncUpdateNotifier syncNotifier_;
  std::unique_ptr<OrderService> orders_;
  std::unique_ptr<CustomerService> customers_;
  QString spoolId_;
};

}  // namespace plivan::test
