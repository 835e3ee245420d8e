/*
 * Declares the order service and the option structs for creating orders and adding items. The
 * service owns one repository per table it touches plus a stock service, all built on the same
 * database and clock. It keeps the clock by reference, so the Clock must outlive it.
 */
#pragma once

#include "base/time/clock.h"
#include "core/order/order_with_items.h"
#include "core/stock/stock_service.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_item_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/print_job_repository.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

// A missing orderDate means the creation time. That date also picks the day used in the order
// number.
struct CreateOrderOptions {
  std::optional<LocalDateTime> deliveryDate{};
  std::optional<QString> notes{};
  std::optional<LocalDateTime> orderDate{};
};

// With printJobId set and a unit cost of exactly 0, addOrderItem takes the cost from that job.
struct OrderItemOptions {
  std::optional<QString> notes{};
  std::optional<QString> printJobId{};
};

// Every rule about orders: numbers, items and totals, payments and the status workflow.
class OrderService {
 public:
  OrderService(SqliteDatabase& database, const Clock& clock)
      : clock_(clock),
        orders_(database, clock),
        items_(database, clock),
        customers_(database, clock),
        printJobs_(database, clock),
        stock_(database, clock) {}

  using OrderOptions = CreateOrderOptions;
  OrderWithItems createOrder(const std::optional<QString>& customerId, std::vector<OrderItemEntity> items,
                             const QString& title, const OrderOptions& options = {});
  // Unique only against numbers already stored for that day. Two calls before an insert can return
  // the same number.
  QString generateOrderNumber(const LocalDateTime& orderDate);

  using ItemOptions = OrderItemOptions;
  OrderItemEntity addOrderItem(const QString& description, const QString& orderId, long long quantity,
                               double unitCost, double unitPrice, const ItemOptions& options = {});
  void updateOrderItem(const QString& orderId, const OrderItemEntity& item);
  void removeOrderItem(const QString& orderId, const QString& itemId);

  OrderEntity recordPayment(const QString& orderId, double amount);
  // returnStockOnCancel has effect only when newStatus is cancelled.
  OrderEntity updateOrderStatus(const QString& orderId, const QString& newStatus,
                                bool returnStockOnCancel = false);
  // Delegates straight to the repository, with no check that the order exists.
  void archiveOrder(const QString& orderId) { orders_.archive(orderId); }
  void unarchiveOrder(const QString& orderId) { orders_.unarchive(orderId); }
  std::optional<OrderWithItems> getOrderWithItems(const QString& orderId);

  // kdvRate is a fraction, for example 0.2, since the price is divided by 1 + kdvRate.
  static double calculateFreeItemUnitCost(bool kdvEnabled, double directUnitCost, double unitPrice,
                                          double kdvRate);

 private:
  // Throws ArgumentError with a not-found message when the id is unknown.
  OrderEntity requireOrder(const QString& orderId);
  void recalculateOrderTotals(const QString& orderId);

  const Clock& clock_;
  OrderRepository orders_;
  OrderItemRepository items_;
  CustomerRepository customers_;
  PrintJobRepository printJobs_;
  StockService stock_;
};

}  // namespace plivan
