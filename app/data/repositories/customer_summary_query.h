#pragma once

#include "data/database/sqlite_database.h"
#include "data/models/customer_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

// Which customers the customers tab lists. A search matches the name, phone, e-mail or notes with
// SQLite's LIKE (the address is not searched).
struct CustomerListFilter {
  QString search{};  // trimmed by the caller; empty for no search
  bool includeArchived = false;
};

// The sort key of the last customer handed out, as stored.
struct CustomerListCursor {
  QString name;
  QString id;
};

// A customer with the two figures its card shows, over all of its orders (archived and cancelled
// ones included).
struct CustomerSummary {
  CustomerEntity customer;
  qsizetype orderCount = 0;
  // The order totals added up in the order list's order, not rounded further.
  double ordersAmount = 0.0;

  qsizetype totalOrderCount() const { return orderCount; }
  double totalOrdersAmount() const { return ordersAmount; }
};

struct CustomerListPage {
  std::vector<CustomerSummary> items;
  std::optional<CustomerListCursor> next;  // set only when more customers follow
};

// Reads the customers tab a page at a time, by name (the id settles equal names): the filter, the
// order and the count in SQL, and the page's order figures from one read of those customers'
// orders instead of one read per customer.
class CustomerSummaryQuery {
 public:
  explicit CustomerSummaryQuery(SqliteDatabase& database) : database_(database) {}

  long long count(const CustomerListFilter& filter);
  CustomerListPage page(const CustomerListFilter& filter, int limit,
                        const std::optional<CustomerListCursor>& after = std::nullopt);

 private:
  void addOrderFigures(std::vector<CustomerSummary>& customers);

  SqliteDatabase& database_;
};

}  // namespace plivan
