/*
 * Reads and writes the "orders" table. Most lists go through list, which always sorts by
 * order_date then created_at, newest first. The raw readers of delivered totals and of orders by
 * customer keep that same order within their results. Archiving reads the order, changes
 * isArchived through copyWith and writes it back through update.
 */
#include "data/repositories/order_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("orders");
}  // namespace

// arguments must hold one value per "?" in where, in order.
std::vector<OrderEntity> OrderRepository::list(const QString& where, std::vector<Value> arguments) {
  return repository::readAll<OrderEntity>(
      database_, kTable,
      {where, std::move(arguments), QStringLiteral("order_date DESC, created_at DESC"), {}});
}

std::vector<OrderEntity> OrderRepository::getAll(bool includeArchived) {
  // An empty where leaves out the archive test, so archived orders are listed as well.
  return list(includeArchived ? QString() : QStringLiteral("is_archived = 0"), {});
}

std::vector<OrderEntity> OrderRepository::getByStatus(const QString& status, bool includeArchived) {
  return list(
      includeArchived ? QStringLiteral("status = ?") : QStringLiteral("status = ? AND is_archived = 0"),
      {status});
}

std::vector<OrderEntity> OrderRepository::getByCustomerId(const QString& customerId) {
  return list(QStringLiteral("customer_id = ?"), {customerId});
}

// As in the customer search, the text is put into LIKE unescaped; the archive test is appended
// after the group and needs no argument.
std::vector<OrderEntity> OrderRepository::search(const QString& text, bool includeArchived) {
  const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
  QString where =
      QStringLiteral("(order_number LIKE ? OR title LIKE ? OR customer_name LIKE ? OR notes LIKE ?)");
  if (!includeArchived) where += QStringLiteral(" AND is_archived = 0");
  return list(where, {pattern, pattern, pattern, pattern});
}

std::vector<OrderEntity> OrderRepository::getOrdersBetween(const LocalDateTime& from, const LocalDateTime& to,
                                                           bool includeArchived) {
  // Both bounds are inclusive and compared as the texts of LocalDateTime::toString; a NULL silindi
  // counts as not deleted.
  const QString where =
      includeArchived
          ? QStringLiteral("order_date >= ? AND order_date <= ? AND (silindi = 0 OR silindi IS NULL)")
          : QStringLiteral(
                "order_date >= ? AND order_date <= ? AND is_archived = 0 AND (silindi = 0 OR silindi IS "
                "NULL)");
  return list(where, {from.toString(), to.toString()});
}

std::vector<OrderTotals> OrderRepository::getDeliveredTotalsBetween(const LocalDateTime& from,
                                                                    const LocalDateTime& to,
                                                                    bool includeArchived) {
  // Only the two amounts of each delivered order are read. The ORDER BY matches the order list, so
  // a caller that adds them up does so in that order.
  QString sql = QStringLiteral(
      "SELECT total_price, total_cost FROM orders WHERE order_date >= ? AND order_date <= ? "
      "AND (silindi = 0 OR silindi IS NULL) AND status = 'delivered'");
  if (!includeArchived) sql += QStringLiteral(" AND is_archived = 0");
  sql += QStringLiteral(" ORDER BY order_date DESC, created_at DESC");
  std::vector<OrderTotals> totals;
  database_.rawQueryEach(sql, {from.toString(), to.toString()}, [&](const Row& row) {
    totals.push_back({row.value(0).toDouble(), row.value(1).toDouble()});
  });
  return totals;
}

// Orders come grouped by customer_id, each group newest first, which is the order addOrderFigures
// reads. Orders without a customer are left out. Each row is built into an entity and moved into
// visit one at a time, so the table is never held in one vector.
void OrderRepository::forEachOrderByCustomer(const std::function<void(OrderEntity&&)>& visit) {
  // NOT INDEXED: one pass over the table and one sort beat walking the date index with a row
  // lookup per order (there is no index on customer_id).
  database_.rawQueryEach(QStringLiteral("SELECT * FROM orders NOT INDEXED WHERE customer_id IS NOT NULL "
                                        "ORDER BY customer_id, order_date DESC, created_at DESC"),
                         {}, [&](const Row& row) { visit(OrderEntity::fromMap(row)); });
}

DayOrderNumbers OrderRepository::orderNumbersOfDay(const QDate& day, const QString& numberPrefix) {
  // Stored date-times start with the day, so the day is a range of texts.
  const QString from = day.toString(QStringLiteral("yyyy-MM-dd"));
  const QString to = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  DayOrderNumbers found;
  // The second selected column is a 0/1 test, so one read serves both needs: rows found only by
  // the number prefix are scanned for numbers but not counted as dated that day. The arguments
  // fill the selected test, then the WHERE range, then the LIKE.
  database_.rawQueryEach(QStringLiteral("SELECT order_number, order_date >= ? AND order_date < ? FROM orders "
                                        "WHERE (order_date >= ? AND order_date < ?) OR order_number LIKE ?"),
                         {from, to, from, to, numberPrefix + QLatin1Char('%')}, [&](const Row& row) {
                           if (row.value(1).toInt() != 0) ++found.datedThatDay;
                           // LIKE finds more (ASCII letters in either case); a number is taken only as
                           // written.
                           const QString number = row.value(0).toText();
                           if (number.startsWith(numberPrefix)) found.numbers.insert(number);
                         });
  return found;
}

std::optional<OrderEntity> OrderRepository::getById(const QString& id) {
  return repository::readById<OrderEntity>(database_, kTable, id);
}

void OrderRepository::insert(const OrderEntity& entity) {
  repository::insertKeepingStamp(database_, clock_, kTable, entity.toMap());
}

void OrderRepository::update(const OrderEntity& entity) {
  repository::updateStamped(database_, clock_, kTable, entity.toMap());
}

void OrderRepository::setArchived(const QString& id, bool archived) {
  // An unknown id does nothing; otherwise only isArchived changes and the whole row is written
  // back through update.
  if (const auto order = getById(id)) update(order->copyWith({.isArchived = archived}));
}

void OrderRepository::archive(const QString& id) {
  setArchived(id, true);
}

void OrderRepository::unarchive(const QString& id) {
  setArchived(id, false);
}

}  // namespace plivan
