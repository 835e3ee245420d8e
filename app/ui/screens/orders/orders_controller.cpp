#include "ui/screens/orders/orders_controller.h"

#include "base/time/clock.h"
#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_database.h"

#include <exception>

namespace plivan {

namespace {

QString messageOf(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

OrdersController::OrdersController(SqliteDatabase& database, const Clock& clock, QObject* parent)
    : QObject(parent),
      database_(database),
      clock_(clock),
      orders_(database, clock),
      customers_(database, clock),
      orderRepository_(database, clock),
      orderSearchTimer_(clock.createTimer(this)),
      customerSearchTimer_(clock.createTimer(this)) {
  orderSearchTimer_->setSingleShot(true);
  orderSearchTimer_->setInterval(kSearchDelayMs);
  customerSearchTimer_->setSingleShot(true);
  customerSearchTimer_->setInterval(kSearchDelayMs);
  connect(orderSearchTimer_, &ClockTimer::timeout, this, &OrdersController::reloadOrders);
  connect(customerSearchTimer_, &ClockTimer::timeout, this, &OrdersController::reloadCustomers);
  // Every committed write, from this screen, its dialogs or another screen, is announced once.
  connect(&database.changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            static const QStringList watched{QStringLiteral("customers"), QStringLiteral("order_items"),
                                             QStringLiteral("orders")};
            for (const QString& table : tables) {
              if (watched.contains(table)) {
                reloadAll();
                return;
              }
            }
          });
}

bool OrdersController::ordersFiltered() const {
  return !orderSearch_.trimmed().isEmpty() || statusFilter_ != allStatuses;
}

void OrdersController::setOrderSearch(const QString& text) {
  if (text == orderSearch_) return;
  orderSearch_ = text;
  orderSearchTimer_->start();
}

void OrdersController::setStatusFilter(const QString& status) {
  statusFilter_ = status;
  reloadOrders();
}

void OrdersController::setShowArchivedOrders(bool show) {
  showArchivedOrders_ = show;
  reloadOrders();
}

void OrdersController::setCustomerSearch(const QString& text) {
  if (text == customerSearch_) return;
  customerSearch_ = text;
  customerSearchTimer_->start();
}

void OrdersController::setShowArchivedCustomers(bool show) {
  showArchivedCustomers_ = show;
  reloadCustomers();
}

// A search ignores the status filter: a number found is shown whatever its status.
void OrdersController::reloadOrders() {
  orderSearchTimer_->stop();
  ordersStale_ = true;
  if (!ordersShown_) return;
  ordersStale_ = false;
  try {
    const QString text = orderSearch_.trimmed();
    if (!text.isEmpty()) {
      orderList_ = std::make_shared<const std::vector<OrderEntity>>(
          orderRepository_.search(text, showArchivedOrders_));
    } else if (statusFilter_ == allStatuses) {
      orderList_ =
          std::make_shared<const std::vector<OrderEntity>>(orderRepository_.getAll(showArchivedOrders_));
    } else {
      orderList_ = std::make_shared<const std::vector<OrderEntity>>(
          orderRepository_.getByStatus(statusFilter_, showArchivedOrders_));
    }
    ordersError_.clear();
  } catch (const std::exception& error) {
    orderList_ = std::make_shared<const std::vector<OrderEntity>>();
    ordersError_ = messageOf(error);
  }
  ordersLoaded_ = true;
  emit ordersChanged();
}

void OrdersController::reloadCustomers() {
  customerSearchTimer_->stop();
  customersStale_ = true;
  if (!customersShown_) return;
  customersStale_ = false;
  try {
    const QString text = customerSearch_.trimmed();
    if (text.isEmpty()) {
      customerList_ = std::make_shared<const std::vector<CustomerWithOrders>>(
          customers_.getAllCustomersWithOrders(showArchivedCustomers_));
    } else {
      std::vector<CustomerWithOrders> found;
      for (const CustomerEntity& customer : customers_.getCustomers(showArchivedCustomers_, text)) {
        // A customer that vanished between the two reads is left out.
        if (auto withOrders = customers_.getCustomerWithOrders(customer.id)) {
          found.push_back(std::move(*withOrders));
        }
      }
      customerList_ = std::make_shared<const std::vector<CustomerWithOrders>>(std::move(found));
    }
    customersError_.clear();
  } catch (const std::exception& error) {
    customerList_ = std::make_shared<const std::vector<CustomerWithOrders>>();
    customersError_ = messageOf(error);
  }
  customersLoaded_ = true;
  emit customersChanged();
}

void OrdersController::setOrdersShown(bool shown) {
  ordersShown_ = shown;
  if (shown && ordersStale_) reloadOrders();
}

void OrdersController::setCustomersShown(bool shown) {
  customersShown_ = shown;
  if (shown && customersStale_) reloadCustomers();
}

void OrdersController::reloadAll() {
  reloadOrders();
  reloadCustomers();
}

OrderWithItems OrdersController::createOrder(const OrderFormValues& values) {
  OrderWithItems created = orders_.createOrder(
      values.customerId, {}, values.title,
      {.deliveryDate = values.deliveryDate, .notes = values.notes, .orderDate = values.orderDate});
  return created;
}

CustomerEntity OrdersController::createCustomer(const CustomerFormValues& values) {
  CustomerEntity created = customers_.createCustomer({.name = values.name,
                                                      .phone = values.phone,
                                                      .email = values.email,
                                                      .address = values.address,
                                                      .notes = values.notes});
  return created;
}

CustomerEntity OrdersController::updateCustomer(const CustomerEntity& existing,
                                                const CustomerFormValues& values) {
  CustomerEntity edited = existing;
  edited.name = values.name;
  edited.phone = values.phone;
  edited.email = values.email;
  edited.address = values.address;
  edited.notes = values.notes;
  return customers_.updateCustomer(edited);
}

void OrdersController::archiveCustomer(const QString& customerId) {
  customers_.archiveCustomer(customerId);
}

void OrdersController::unarchiveCustomer(const QString& customerId) {
  customers_.unarchiveCustomer(customerId);
}

std::vector<CustomerEntity> OrdersController::activeCustomers() {
  return customers_.getAllCustomers();
}

}  // namespace plivan
