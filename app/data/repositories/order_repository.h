#pragma once

#include "base/time/clock.h"
#include "base/time/local_date_time.h"
#include "data/database/sqlite_database.h"
#include "data/models/order_entity.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plivan {

// The two money columns of one order.
struct OrderTotals {
  double totalPrice = 0.0;
  double totalCost = 0.0;
};

// What a new order number for one day needs: how many orders are dated that day, and the numbers
// already given that start with the day's prefix (archived orders and tombstones included).
struct DayOrderNumbers {
  qsizetype datedThatDay = 0;
  QSet<QString> numbers;
};

// Every list is ordered by order date, then creation time, newest first.
class OrderRepository {
 public:
  OrderRepository(SqliteDatabase& database, const Clock& clock) : database_(database), clock_(clock) {}

  std::vector<OrderEntity> getAll(bool includeArchived);
  std::vector<OrderEntity> getByStatus(const QString& status, bool includeArchived);
  // Archived orders included.
  std::vector<OrderEntity> getByCustomerId(const QString& customerId);
  std::vector<OrderEntity> search(const QString& text, bool includeArchived);
  // Order dates within [from, to], tombstones left out.
  std::vector<OrderEntity> getOrdersBetween(const LocalDateTime& from, const LocalDateTime& to,
                                            bool includeArchived);
  // The delivered orders dated within [from, to], tombstones left out, in the list order: only the
  // columns a sum needs, so a period's figures come out as over whole records.
  std::vector<OrderTotals> getDeliveredTotalsBetween(const LocalDateTime& from, const LocalDateTime& to,
                                                     bool includeArchived);
  // Every order that names a customer, with no other filter (as getByCustomerId), sorted by
  // customer ID and then in the list order. Handed over one at a time, so a caller gathering tens
  // of thousands keeps a single copy of each.
  void forEachOrderByCustomer(const std::function<void(OrderEntity&&)>& visit);
  // One read for both, whatever the size of the table.
  DayOrderNumbers orderNumbersOfDay(const QDate& day, const QString& numberPrefix);
  std::optional<OrderEntity> getById(const QString& id);
  void insert(const OrderEntity& entity);
  void update(const OrderEntity& entity);
  void archive(const QString& id);
  void unarchive(const QString& id);

 private:
  std::vector<OrderEntity> list(const QString& where, std::vector<Value> arguments);
  void setArchived(const QString& id, bool archived);

  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
