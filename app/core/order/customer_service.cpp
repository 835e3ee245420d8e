#include "core/order/customer_service.h"

#include "core/errors.h"
#include "core/stock/record_id.h"

#include <QHash>

namespace plivan {
namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString requiredName(const QString& name) {
  QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("Müşteri adı boş olamaz."));
  return trimmed;
}

}  // namespace

double CustomerWithOrders::totalOrdersAmount() const {
  double total = 0.0;
  for (const OrderEntity& order : orders) total += order.totalPrice;
  return total;
}

std::vector<CustomerEntity> CustomerService::getCustomers(bool includeArchived,
                                                          const std::optional<QString>& search) {
  const QString text = search ? search->trimmed() : QString();
  if (text.isEmpty()) return customers_.getAll(includeArchived);
  return customers_.search(text, includeArchived);
}

// One ordered query over all customers' orders, split in memory: a query per customer scans the
// whole orders table each time (there is no index on customer_id), which made this list slow
// for large workshops. The per-customer order is the same as getByCustomerId's.
std::vector<CustomerWithOrders> CustomerService::getAllCustomersWithOrders(bool includeArchived) {
  const auto customers = getCustomers(includeArchived);
  QHash<QString, std::vector<OrderEntity>> byCustomer;
  // NOT INDEXED: one pass over the table and one sort beat walking the date index with a row
  // lookup per order.
  database_.rawQueryEach(QStringLiteral("SELECT * FROM orders NOT INDEXED WHERE customer_id IS NOT NULL "
                                        "ORDER BY order_date DESC, created_at DESC"),
                         {}, [&](const Row& row) {
                           OrderEntity order = OrderEntity::fromMap(row);
                           byCustomer[*order.customerId].push_back(std::move(order));
                         });
  std::vector<CustomerWithOrders> result;
  result.reserve(customers.size());
  for (const CustomerEntity& customer : customers) {
    result.push_back({customer, byCustomer.take(customer.id)});
  }
  return result;
}

std::optional<CustomerWithOrders> CustomerService::getCustomerWithOrders(const QString& customerId) {
  auto customer = customers_.getById(customerId);
  if (!customer) return std::nullopt;
  return CustomerWithOrders{*customer, orders_.getByCustomerId(customerId)};
}

CustomerEntity CustomerService::createCustomer(const NewCustomer& request) {
  CustomerEntity customer;
  customer.name = requiredName(request.name);
  customer.id = makeRecordId(QStringLiteral("cust"));
  customer.phone = trimmedOrNone(request.phone);
  customer.email = trimmedOrNone(request.email);
  customer.address = trimmedOrNone(request.address);
  customer.notes = trimmedOrNone(request.notes);
  customer.status = QStringLiteral("active");
  customer.createdAt = LocalDateTime::now();
  customer.updatedAt = customer.createdAt;
  customer.guncellemeZamani = 0;
  customer.silindi = 0;
  customer.cihazId.clear();
  customers_.insert(customer);
  return customer;
}

CustomerEntity CustomerService::updateCustomer(const CustomerEntity& customer) {
  CustomerEntity stored =
      customer.copyWith({.name = requiredName(customer.name), .updatedAt = LocalDateTime::now()});
  customers_.update(stored);
  return stored;
}

}  // namespace plivan
