#include "data/repositories/order_summary_query.h"

#include <QStringList>

namespace plivan {

namespace {

// The statement over the filter's orders after the cursor (with the arguments appended), in the
// repository's terms. Left to itself SQLite walks a date index newest first and stops once the
// page is full (the first page along the one that holds the filter's columns, so a rare status
// costs no row reads); `scanTable` reads the table in one pass instead.
QString selectFrom(const QString& columns, const OrderListFilter& filter, bool scanTable,
                   const std::optional<OrderListCursor>& after, std::vector<Value>& arguments) {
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
  if (after) {
    conditions << QStringLiteral("(order_date, created_at, id) < (?, ?, ?)");
    arguments.insert(arguments.end(), {after->orderDate, after->createdAt, after->id});
  }
  QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM orders");
  if (scanTable) sql += QStringLiteral(" NOT INDEXED");
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return sql;
}

}  // namespace

long long OrderSummaryQuery::count(const OrderListFilter& filter) {
  std::vector<Value> arguments;
  const QString sql = selectFrom(QStringLiteral("COUNT(*)"), filter, false, std::nullopt, arguments);
  const auto rows = database_.rawQuery(sql, arguments);
  return rows.empty() ? 0 : rows.front().value(0).toInt();
}

OrderListPage OrderSummaryQuery::page(const OrderListFilter& filter, int limit,
                                      const std::optional<OrderListCursor>& after,
                                      std::optional<long long> matching) {
  // A search reads whole rows to match them: when every match fits on this page, one pass over the
  // table beats walking the date index to its end in search of more.
  const bool scanTable = !filter.search.isEmpty() && !after && matching && *matching <= limit;
  std::vector<Value> arguments;
  QString sql = selectFrom(QStringLiteral("*"), filter, scanTable, after, arguments);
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
