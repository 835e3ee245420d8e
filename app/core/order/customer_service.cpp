#include "core/order/customer_service.h"

#include "base/errors.h"
#include "base/record_id.h"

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

// Gathers orders that arrive sorted by customer into one list per customer. Each list is built
// once at its final size (lists grown order by order spent most of their time reallocating), and
// the texts the orders repeat share one copy, which keeps tens of thousands of orders small.
class OrdersByCustomer {
 public:
  void add(OrderEntity order) {
    if (!group_.empty() && *group_.front().customerId != *order.customerId) closeGroup();
    shareRepeatedTexts(order);
    group_.push_back(std::move(order));
  }

  QHash<QString, std::vector<OrderEntity>> finish() {
    closeGroup();
    return std::move(lists_);
  }

 private:
  void closeGroup() {
    if (group_.empty()) return;
    const QString customerId = *group_.front().customerId;
    lists_.emplace(customerId, std::vector<OrderEntity>(std::make_move_iterator(group_.begin()),
                                                        std::make_move_iterator(group_.end())));
    group_.clear();
  }

  void shareRepeatedTexts(OrderEntity& order) {
    shareStatus(order.status);
    shareStatus(order.paymentStatus);
    if (group_.empty()) return;
    const OrderEntity& first = group_.front();
    order.customerId = first.customerId;
    if (order.customerName == first.customerName) order.customerName = first.customerName;
  }

  void shareStatus(QString& text) {
    for (const QString& kept : statuses_) {
      if (kept == text) {
        text = kept;
        return;
      }
    }
    statuses_.push_back(text);
  }

  QHash<QString, std::vector<OrderEntity>> lists_;
  std::vector<OrderEntity> group_;
  std::vector<QString> statuses_;
};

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

// One query over all customers' orders instead of one per customer: a query per customer scans
// the whole orders table each time (there is no index on customer_id). Sorted by customer first,
// each customer's orders arrive together; within a customer the order is getByCustomerId's.
std::vector<CustomerWithOrders> CustomerService::getAllCustomersWithOrders(bool includeArchived) {
  const auto customers = getCustomers(includeArchived);
  OrdersByCustomer grouped;
  orders_.forEachOrderByCustomer([&](OrderEntity&& order) { grouped.add(std::move(order)); });
  auto byCustomer = grouped.finish();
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
  customer.id = makeRecordId(clock_, QStringLiteral("cust"));
  customer.phone = trimmedOrNone(request.phone);
  customer.email = trimmedOrNone(request.email);
  customer.address = trimmedOrNone(request.address);
  customer.notes = trimmedOrNone(request.notes);
  customer.status = QStringLiteral("active");
  customer.createdAt = clock_.now();
  customer.updatedAt = customer.createdAt;
  customer.guncellemeZamani = 0;
  customer.silindi = 0;
  customer.cihazId.clear();
  customers_.insert(customer);
  return customer;
}

CustomerEntity CustomerService::updateCustomer(const CustomerEntity& customer) {
  CustomerEntity stored = customer.copyWith({.name = requiredName(customer.name), .updatedAt = clock_.now()});
  customers_.update(stored);
  return stored;
}

}  // namespace plivan
