#include "data/repositories/order_summary_query.h"

#include <QStringList>

namespace plivan {

namespace {

// The WHERE clause of a filter (with its arguments appended), in the repository's own terms.
QString whereOf(const OrderListFilter& filter, std::vector<Value>& arguments) {
  QStringList conditions;
  if (!filter.search.isEmpty()) {
    const QString pattern = QLatin1Char('%') + filter.search + QLatin1Char('%');
    conditions << QStringLiteral(
        "(order_number LIKE ? OR title LIKE ? OR customer_name LIKE ? OR notes LIKE ?)");
    arguments.insert(arguments.end(), {pattern, pattern, pattern, pattern});
  } else if (filter.status) {
    conditions << QStringLiteral("status = ?");
    arguments.emplace_back(*filter.status);
  }
  if (!filter.includeArchived) conditions << QStringLiteral("is_archived = 0");
  return conditions.join(QStringLiteral(" AND "));
}

}  // namespace

long long OrderSummaryQuery::count(const OrderListFilter& filter) {
  std::vector<Value> arguments;
  const QString where = whereOf(filter, arguments);
  QString sql = QStringLiteral("SELECT COUNT(*) FROM orders");
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  const auto rows = database_.rawQuery(sql, arguments);
  return rows.empty() ? 0 : rows.front().value(0).toInt();
}

OrderListPage OrderSummaryQuery::page(const OrderListFilter& filter, int limit,
                                      const std::optional<OrderListCursor>& after) {
  std::vector<Value> arguments;
  QString where = whereOf(filter, arguments);
  if (after) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += QStringLiteral("(order_date, created_at, id) < (?, ?, ?)");
    arguments.insert(arguments.end(), {after->orderDate, after->createdAt, after->id});
  }
  QString sql = QStringLiteral("SELECT * FROM orders");
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  // One row beyond the page tells whether another page follows.
  sql += QStringLiteral(" ORDER BY order_date DESC, created_at DESC, id DESC LIMIT ?");
  arguments.emplace_back(limit + 1);

  OrderListPage page;
  page.items.reserve(static_cast<size_t>(limit));
  OrderListCursor last;
  database_.rawQueryEach(sql, arguments, [&](const Row& row) {
    if (static_cast<int>(page.items.size()) == limit) {
      page.next = last;
      return;
    }
    page.items.push_back(OrderEntity::fromMap(row));
    last = {row.value(QStringLiteral("order_date")).toText(),
            row.value(QStringLiteral("created_at")).toText(), page.items.back().id};
  });
  return page;
}

}  // namespace plivan
