#include "data/repositories/order_summary_query.h"

#include <QStringList>

namespace plivan {

namespace {

// How a statement reaches the filter's orders. Without statistics SQLite takes the
// (is_archived, status) index whenever a term names its first column, which is right for a count
// of a status but wrong for a search (a table row read per index entry) and for a long page (every
// order sorted to hand out 200).
enum class Path {
  filterIndex,  // left to SQLite: the status terms use the counting index
  walkDates,    // newest first along the order-date index, stopping once the page is full
  scanTable,    // one pass over the table; for searches and for pages that hold every match
};

// The statement over the filter's orders after the cursor (with the arguments appended), in the
// repository's terms.
QString selectFrom(const QString& columns, const OrderListFilter& filter, Path path,
                   const std::optional<OrderListCursor>& after, std::vector<Value>& arguments) {
  // A "+" keeps a term off the indexes; the date index then serves the ORDER BY.
  const QString term = path == Path::walkDates ? QStringLiteral("+") : QString();
  QStringList conditions;
  if (!filter.search.isEmpty()) {
    const QString pattern = QLatin1Char('%') + filter.search + QLatin1Char('%');
    conditions << QStringLiteral(
        "(order_number LIKE ? OR title LIKE ? OR customer_name LIKE ? OR notes LIKE ?)");
    arguments.insert(arguments.end(), {pattern, pattern, pattern, pattern});
  } else if (filter.status) {
    conditions << term + QStringLiteral("status = ?");
    arguments.emplace_back(*filter.status);
  }
  if (!filter.includeArchived) conditions << term + QStringLiteral("is_archived = 0");
  if (after) {
    conditions << QStringLiteral("(order_date, created_at, id) < (?, ?, ?)");
    arguments.insert(arguments.end(), {after->orderDate, after->createdAt, after->id});
  }
  QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM orders");
  if (path == Path::scanTable) sql += QStringLiteral(" NOT INDEXED");
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return sql;
}

}  // namespace

long long OrderSummaryQuery::count(const OrderListFilter& filter) {
  std::vector<Value> arguments;
  const QString sql =
      selectFrom(QStringLiteral("COUNT(*)"), filter,
                 filter.search.isEmpty() ? Path::filterIndex : Path::scanTable, std::nullopt, arguments);
  const auto rows = database_.rawQuery(sql, arguments);
  return rows.empty() ? 0 : rows.front().value(0).toInt();
}

OrderListPage OrderSummaryQuery::page(const OrderListFilter& filter, int limit,
                                      const std::optional<OrderListCursor>& after,
                                      std::optional<long long> matching) {
  Path path = Path::walkDates;
  if (!after && matching && *matching <= limit) {
    // Every match fits on this page: read them where they are and sort those few.
    path = filter.search.isEmpty() && !filter.includeArchived ? Path::filterIndex : Path::scanTable;
  }
  std::vector<Value> arguments;
  QString sql = selectFrom(QStringLiteral("*"), filter, path, after, arguments);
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
