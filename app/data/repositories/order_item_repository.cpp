/*
 * Reads and writes order items in "order_items", always oldest created_at first, whether all items
 * or only one order's. Single rows go through insertKeepingStamp and updateStamped, and
 * insertBatch wraps repeated single inserts in one SqliteTransaction.
 */
#include "data/repositories/order_item_repository.h"

#include "data/database/sqlite_transaction.h"
#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("order_items");
const QString kOldestFirst = QStringLiteral("created_at ASC");
}  // namespace

std::vector<OrderItemEntity> OrderItemRepository::getAll() {
  return repository::readAll<OrderItemEntity>(database_, kTable, {{}, {}, kOldestFirst, {}});
}

std::vector<OrderItemEntity> OrderItemRepository::getByOrderId(const QString& orderId) {
  return repository::readAll<OrderItemEntity>(database_, kTable,
                                              {QStringLiteral("order_id = ?"), {orderId}, kOldestFirst, {}});
}

void OrderItemRepository::insert(const OrderItemEntity& entity) {
  repository::insertKeepingStamp(database_, clock_, kTable, entity.toMap());
}

void OrderItemRepository::insertBatch(const std::vector<OrderItemEntity>& items) {
  // Opened before any insert. An exception from any insert skips commit, so the transaction is
  // left uncommitted; an empty list commits an empty transaction.
  SqliteTransaction transaction(database_);
  for (const OrderItemEntity& item : items) insert(item);
  transaction.commit();
}

void OrderItemRepository::update(const OrderItemEntity& entity) {
  repository::updateStamped(database_, clock_, kTable, entity.toMap());
}

void OrderItemRepository::remove(const QString& id) {
  // An unknown id removes nothing.
  database_.remove(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
