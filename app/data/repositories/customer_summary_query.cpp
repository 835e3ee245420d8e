/*
 * Serves the customers tab in keyset pages. whereOf builds the filter text and its arguments
 * together; count wraps it in COUNT(*), and page adds the cursor condition, sorts by name then id
 * and reads one row past the limit to learn whether to hand out a next cursor. After a page's
 * customers are read, addOrderFigures reads all their orders in one IN query and adds each order's
 * count and total to its customer by id.
 */
#include "data/repositories/customer_summary_query.h"

#include <QHash>
#include <QStringList>

namespace plivan {

namespace {

// Each condition and its arguments are appended together so every "?" lines up with its value;
// with nothing to filter it returns an empty text and callers leave out WHERE.
QString whereOf(const CustomerListFilter& filter, std::vector<Value>& arguments) {
  QStringList conditions;
  if (!filter.search.isEmpty()) {
    const QString pattern = QLatin1Char('%') + filter.search + QLatin1Char('%');
    conditions << QStringLiteral("(name LIKE ? OR phone LIKE ? OR email LIKE ? OR notes LIKE ?)");
    arguments.insert(arguments.end(), {pattern, pattern, pattern, pattern});
  }
  if (!filter.includeArchived) {
    conditions << QStringLiteral("status != ?");
    arguments.emplace_back(QStringLiteral("archived"));
  }
  return conditions.join(QStringLiteral(" AND "));
}

}  // namespace

long long CustomerSummaryQuery::count(const CustomerListFilter& filter) {
  std::vector<Value> arguments;
  const QString where = whereOf(filter, arguments);
  QString sql = QStringLiteral("SELECT COUNT(*) FROM customers");
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  const auto rows = database_.rawQuery(sql, arguments);
  // No result row gives 0.
  return rows.empty() ? 0 : rows.front().value(0).toInt();
}

CustomerListPage CustomerSummaryQuery::page(const CustomerListFilter& filter, int limit,
                                            const std::optional<CustomerListCursor>& after) {
  std::vector<Value> arguments;
  QString where = whereOf(filter, arguments);
  if (after) {
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += QStringLiteral("(name, id) > (?, ?)");
    arguments.insert(arguments.end(), {after->name, after->id});
  }
  QString sql = QStringLiteral("SELECT * FROM customers");
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  // One row beyond the page tells whether another page follows.
  sql += QStringLiteral(" ORDER BY name ASC, id ASC LIMIT ?");
  // With limit 20, up to 21 rows come back; the 21st only signals that more follow.
  arguments.emplace_back(limit + 1);

  CustomerListPage page;
  page.items.reserve(static_cast<size_t>(limit));
  database_.rawQueryEach(sql, arguments, [&](const Row& row) {
    // The extra row is not kept. The cursor is taken from the last kept customer, because the next
    // page starts strictly after the cursor.
    if (static_cast<int>(page.items.size()) == limit) {
      const CustomerEntity& last = page.items.back().customer;
      page.next = CustomerListCursor{last.name, last.id};
      return;
    }
    page.items.push_back({CustomerEntity::fromMap(row)});
  });
  // Run once after the loop so a single query covers the whole page.
  addOrderFigures(page.items);
  return page;
}

// The amount is a sum of doubles, so it is added here in the order list's order, exactly as over
// the customer's whole order list: SQLite neither promises the order in which SUM adds nor keeps
// its way of adding across versions.
void CustomerSummaryQuery::addOrderFigures(std::vector<CustomerSummary>& customers) {
  // An empty page would give "IN ()", so it returns early.
  if (customers.empty()) return;
  QHash<QString, CustomerSummary*> byId;
  byId.reserve(static_cast<qsizetype>(customers.size()));
  std::vector<Value> ids;
  ids.reserve(customers.size());
  QString placeholders;
  for (CustomerSummary& summary : customers) {
    byId.insert(summary.customer.id, &summary);
    ids.emplace_back(summary.customer.id);
    // Builds "?, ?, ?" with one placeholder per id, in the same order as ids.
    placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
  }
  database_.rawQueryEach(
      QStringLiteral("SELECT customer_id, total_price FROM orders WHERE customer_id IN (") + placeholders +
          QStringLiteral(") ORDER BY customer_id, order_date DESC, created_at DESC"),
      ids, [&](const Row& row) {
        // Finds the row's customer by id; a row whose customer is not on the page is skipped.
        CustomerSummary* summary = byId.value(row.value(0).toText());
        if (!summary) return;
        ++summary->orderCount;
        summary->ordersAmount += row.value(1).toDouble();
      });
}

}  // namespace plivan
