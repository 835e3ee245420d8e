/*
 * Holds the filters of the orders and customers lists and rebuilds each list as a paged query.
 * Typing in either search box is debounced by a single-shot timer, while status and archive
 * toggles reload at once. A list that is not on screen is only marked stale and is rebuilt when
 * setOrdersShown or setCustomersShown turns it back on. Any committed change to the watched tables
 * reloads both lists, so the write methods here only call the services and leave the refresh to
 * that notification.
 */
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
      orderSearchTimer_(clock.createTimer(this)),
      customerSearchTimer_(clock.createTimer(this)) {
  // Single-shot and restarted on every change, so only a pause of kSearchDelayMs runs the reload.
  orderSearchTimer_->setSingleShot(true);
  orderSearchTimer_->setInterval(kSearchDelayMs);
  customerSearchTimer_->setSingleShot(true);
  customerSearchTimer_->setInterval(kSearchDelayMs);
  connect(orderSearchTimer_, &ClockTimer::timeout, this, &OrdersController::reloadOrders);
  connect(customerSearchTimer_, &ClockTimer::timeout, this, &OrdersController::reloadCustomers);
  // Every committed write, from this screen, its dialogs or another screen, is announced once.
  connect(&database.changes(), &DatabaseChangeNotifier::tablesChanged, this,
          [this](const QStringList& tables) {
            // Several watched tables in one notice still cause a single reloadAll; other tables
            // are ignored.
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
  // A search made only of spaces does not count as a filter.
  return !orderSearch_.trimmed().isEmpty() || statusFilter_ != allStatuses;
}

void OrdersController::setOrderSearch(const QString& text) {
  // An unchanged text does not restart the timer, so no extra reload is queued.
  if (text == orderSearch_) return;
  orderSearch_ = text;
  orderSearchTimer_->start();
}

void OrdersController::setStatusFilter(const QString& status) {
  // There is no equality check here, so setting the same status still reloads.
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

OrderListFilter OrdersController::orderFilter() const {
  // A search ignores the status filter: a number found is shown whatever its status.
  const QString text = orderSearch_.trimmed();
  // For a search of "  12 " with a status chosen, the filter has search "12" and no status.
  return {
      .search = text,
      .status = text.isEmpty() && statusFilter_ != allStatuses ? std::optional(statusFilter_) : std::nullopt,
      .includeArchived = showArchivedOrders_};
}

CustomerListFilter OrdersController::customerFilter() const {
  return {.search = customerSearch_.trimmed(), .includeArchived = showArchivedCustomers_};
}

void OrdersController::reloadOrders() {
  // Stops any pending debounced reload, so a search typed just before is not loaded twice.
  orderSearchTimer_->stop();
  // The list is marked stale first and cleared only when the reload actually runs.
  ordersStale_ = true;
  if (!ordersShown_) return;
  ordersStale_ = false;
  try {
    const OrderListFilter filter = orderFilter();
    OrderSummaryQuery query(database_);
    const long long total = query.count(filter);
    orderList_ = std::make_shared<OrderPages>(
        total, query.page(filter, kCardPageSize, std::nullopt, total),
        [&database = database_, filter](const std::optional<OrderListCursor>& after) {
          return OrderSummaryQuery(database).page(filter, kCardPageSize, after);
        });
    ordersError_.clear();
  } catch (const std::exception& error) {
    // After an error the list is empty but never null, so the models can keep reading it.
    orderList_ = std::make_shared<OrderPages>();
    ordersError_ = messageOf(error);
  }
  // Marked as loaded even on error; ordersError_ tells the two cases apart.
  ordersLoaded_ = true;
  emit ordersChanged();
}

void OrdersController::reloadCustomers() {
  customerSearchTimer_->stop();
  customersStale_ = true;
  if (!customersShown_) return;
  customersStale_ = false;
  try {
    const CustomerListFilter filter = customerFilter();
    CustomerSummaryQuery query(database_);
    const long long total = query.count(filter);
    customerList_ = std::make_shared<CustomerPages>(
        total, query.page(filter, kCardPageSize),
        [&database = database_, filter](const std::optional<CustomerListCursor>& after) {
          return CustomerSummaryQuery(database).page(filter, kCardPageSize, after);
        });
    customersError_.clear();
  } catch (const std::exception& error) {
    customerList_ = std::make_shared<CustomerPages>();
    customersError_ = messageOf(error);
  }
  // The bumped number makes customers() rebuild its cached details.
  ++customerListNumber_;
  customersLoaded_ = true;
  emit customersChanged();
}

const std::vector<CustomerWithOrders>& OrdersController::customers() {
  const auto& summaries = customerList_->items();
  // The cache is also rebuilt when more pages have been read, since the summary count then
  // differs.
  if (customersWithOrdersOf_ != customerListNumber_ || customersWithOrders_.size() != summaries.size()) {
    customersWithOrders_.clear();
    for (const CustomerSummary& summary : summaries) {
      // A customer that vanished since the list was read is left out.
      if (auto withOrders = customers_.getCustomerWithOrders(summary.customer.id)) {
        customersWithOrders_.push_back(std::move(*withOrders));
      }
    }
    customersWithOrdersOf_ = customerListNumber_;
  }
  return customersWithOrders_;
}

void OrdersController::setOrdersShown(bool shown) {
  ordersShown_ = shown;
  // Showing a stale list reloads it; showing a fresh one does nothing.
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
  // Starts from a copy so the fields the form does not edit, such as the id, are kept.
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
