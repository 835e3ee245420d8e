#pragma once

#include "data/database/app_database.h"
#include "data/models/order_item_entity.h"

#include <QString>

#include <vector>

namespace plivan {

class OrderItemRepository {
 public:
  explicit OrderItemRepository(SqliteDatabase& database = AppDatabase::instance().database())
      : database_(database) {}

  // Oldest first.
  std::vector<OrderItemEntity> getAll();
  std::vector<OrderItemEntity> getByOrderId(const QString& orderId);
  void insert(const OrderItemEntity& entity);
  // All items or none: one transaction.
  void insertBatch(const std::vector<OrderItemEntity>& items);
  void update(const OrderItemEntity& entity);
  void remove(const QString& id);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
