#pragma once

#include "data/database/sqlite_database.h"
#include "data/models/order_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

// Which orders the orders tab lists. A search matches the order number, title, customer name or
// notes with SQLite's LIKE (ASCII letters without case, a "%" or "_" in the text is a wildcard)
// and overrides the status.
struct OrderListFilter {
  QString search{};                 // trimmed by the caller; empty for no search
  std::optional<QString> status{};  // none for every status
  bool includeArchived = false;
};

// The sort key of the last order handed out, as stored, so the next page starts right after it
// whatever rows were skipped before.
struct OrderListCursor {
  QString orderDate;
  QString createdAt;
  QString id;
};

struct OrderListPage {
  std::vector<OrderEntity> items;
  std::optional<OrderListCursor> next;  // set only when more orders follow
};

// Reads the orders tab a page at a time, newest order date first, then newest created (the id
// settles ties, so pages never overlap): filtering, ordering and counting happen in SQL, and a
// page costs what it holds however deep in the list it starts.
class OrderSummaryQuery {
 public:
  explicit OrderSummaryQuery(SqliteDatabase& database) : database_(database) {}

  long long count(const OrderListFilter& filter);
  // The `limit` orders after `after` (from the newest without it). `matching`, the count when the
  // caller has it, lets the first page of a search that holds every match read them in one pass
  // instead of walking the whole date index in search of more.
  OrderListPage page(const OrderListFilter& filter, int limit,
                     const std::optional<OrderListCursor>& after = std::nullopt,
                     std::optional<long long> matching = std::nullopt);

 private:
  SqliteDatabase& database_;
};

}  // namespace plivan
