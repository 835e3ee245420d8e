/*
 * Declares the order item repository, which keeps references to the database and clock it is
 * given, so both must outlive it.
 */
#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/order_item_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class OrderItemRepository {
 public:
  OrderItemRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  // Oldest first.
  std::vector<OrderItemEntity> getAll();
  // One order's items, oldest first like getAll.
  std::vector<OrderItemEntity> getByOrderId(const QString& orderId);
  // One item at a time; insertBatch groups several.
  void insert(const OrderItemEntity& entity);
  // All items or none: one transaction.
  void insertBatch(const std::vector<OrderItemEntity>& items);
  void update(const OrderItemEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
