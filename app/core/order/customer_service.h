/*
 * Declares a service that lists, creates, updates and archives customers and pairs each customer
 * with their orders. It is built on a customer repository and an order repository that share the
 * one database and clock passed to the constructor.
 */
#pragma once

#include "base/time/clock.h"
#include "data/database/sqlite_database.h"
#include "data/models/customer_entity.h"
#include "data/models/order_entity.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivan {

// One customer with their orders. Both figures below cover every order in the vector, cancelled
// ones included.
struct CustomerWithOrders {
  CustomerEntity customer;
  std::vector<OrderEntity> orders;  // newest order date first, then newest created

  qsizetype totalOrderCount() const { return static_cast<qsizetype>(orders.size()); }
  // Cancelled orders included, not rounded further.
  double totalOrdersAmount() const;
};

class CustomerService {
 public:
  // The clock is kept by reference, so the Clock must outlive the service. Both repositories are
  // built on the same database and clock.
  CustomerService(SqliteDatabase& database, const Clock& clock)
      : clock_(clock), customers_(database, clock), orders_(database, clock) {}

  std::vector<CustomerEntity> getCustomers(bool includeArchived, const std::optional<QString>& search = {});
  // Shorthand for getCustomers with includeArchived false and no search filter.
  std::vector<CustomerEntity> getAllCustomers() { return getCustomers(false); }
  std::vector<CustomerWithOrders> getAllCustomersWithOrders(bool includeArchived);
  std::optional<CustomerWithOrders> getCustomerWithOrders(const QString& customerId);

  // Input for createCustomer. Only name is required; the other fields default to nullopt.
  struct NewCustomer {
    QString name;
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> notes{};
  };
  CustomerEntity createCustomer(const NewCustomer& customer);
  CustomerEntity updateCustomer(const CustomerEntity& customer);
  // Delegates straight to the repository, with no existence check at this level.
  void archiveCustomer(const QString& customerId) { customers_.archive(customerId); }
  void unarchiveCustomer(const QString& customerId) { customers_.unarchive(customerId); }

 private:
  const Clock& clock_;
  CustomerRepository customers_;
  OrderRepository orders_;
};

}  // namespace plivan
