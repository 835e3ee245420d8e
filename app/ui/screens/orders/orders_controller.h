#pragma once

#include "core/order/customer_service.h"
#include "core/order/order_service.h"
#include "data/models/customer_entity.h"
#include "data/models/order_entity.h"
#include "data/repositories/customer_summary_query.h"
#include "data/repositories/order_summary_query.h"
#include "ui/screens/orders/paged_list.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace plivan {

class Clock;
class ClockTimer;
class SqliteDatabase;

// What the order form hands over when "Oluştur" is pressed.
struct OrderFormValues {
  std::optional<QString> customerId;
  QString title;
  LocalDateTime orderDate;
  std::optional<LocalDateTime> deliveryDate;
  std::optional<QString> notes;
};

// The five customer fields as the customer form hands them over: trimmed, blanks as none.
struct CustomerFormValues {
  QString name;
  std::optional<QString> phone;
  std::optional<QString> email;
  std::optional<QString> address;
  std::optional<QString> notes;
};

using OrderPages = PagedList<OrderListPage>;
using CustomerPages = PagedList<CustomerListPage>;

// The state and the rules of the orders and customers tabs, without widgets: what each list
// holds under its search and filters, and the changes made from the screen. A reload reads the
// count and the first page of a list; the views read further pages as they scroll. The lists
// reload after every committed write to orders, items or customers (announced by the database
// once the event loop runs), whoever made it.
class OrdersController : public QObject {
  Q_OBJECT

 public:
  // Typing in a search box reloads once the typing pauses this long.
  static constexpr int kSearchDelayMs = 150;
  // "all" or one of the order statuses.
  static inline const QString allStatuses = QStringLiteral("all");

  OrdersController(SqliteDatabase& database, const Clock& clock, QObject* parent = nullptr);

  OrderService& orderService() { return orders_; }
  CustomerService& customerService() { return customers_; }
  SqliteDatabase& database() { return database_; }
  const Clock& clock() const { return clock_; }

  // The rows read so far (the first page after a reload, more once the view has scrolled).
  const std::vector<OrderEntity>& orders() const { return orderList_->items(); }
  const std::vector<CustomerSummary>& customerSummaries() const { return customerList_->items(); }
  // The customers read so far, each with its whole order list, read when asked: the cards need
  // only the summaries.
  const std::vector<CustomerWithOrders>& customers();
  // The same lists, shared with the views, which read further pages into them.
  std::shared_ptr<OrderPages> sharedOrders() const { return orderList_; }
  std::shared_ptr<CustomerPages> sharedCustomers() const { return customerList_; }
  // The message of the last failed load; empty after a good one.
  const QString& ordersError() const { return ordersError_; }
  const QString& customersError() const { return customersError_; }
  bool ordersLoaded() const { return ordersLoaded_; }
  bool customersLoaded() const { return customersLoaded_; }

  QString orderSearch() const { return orderSearch_; }
  QString statusFilter() const { return statusFilter_; }
  bool showArchivedOrders() const { return showArchivedOrders_; }
  QString customerSearch() const { return customerSearch_; }
  bool showArchivedCustomers() const { return showArchivedCustomers_; }
  // Whether the order list is narrowed by the search or the status filter.
  bool ordersFiltered() const;

  OrderListFilter orderFilter() const;
  CustomerListFilter customerFilter() const;

  // A search change reloads after the pause; the other changes reload at once.
  void setOrderSearch(const QString& text);
  void setStatusFilter(const QString& status);
  void setShowArchivedOrders(bool show);
  void setCustomerSearch(const QString& text);
  void setShowArchivedCustomers(bool show);

  void reloadOrders();
  void reloadCustomers();
  void reloadAll();
  // A list that is not shown is not read: a reload only marks it stale, and it is read when it
  // is shown again. Both are shown unless the owner says otherwise.
  void setOrdersShown(bool shown);
  void setCustomersShown(bool shown);

  // The order as the form describes it; throws the service's ArgumentError.
  OrderWithItems createOrder(const OrderFormValues& values);
  CustomerEntity createCustomer(const CustomerFormValues& values);
  // Stores exactly the form's values: a field emptied in the form is emptied in the record.
  CustomerEntity updateCustomer(const CustomerEntity& existing, const CustomerFormValues& values);
  void archiveCustomer(const QString& customerId);
  void unarchiveCustomer(const QString& customerId);
  std::vector<CustomerEntity> activeCustomers();

 signals:
  void ordersChanged();
  void customersChanged();

 private:
  SqliteDatabase& database_;
  const Clock& clock_;
  OrderService orders_;
  CustomerService customers_;
  ClockTimer* orderSearchTimer_;
  ClockTimer* customerSearchTimer_;

  std::shared_ptr<OrderPages> orderList_ = std::make_shared<OrderPages>();
  std::shared_ptr<CustomerPages> customerList_ = std::make_shared<CustomerPages>();
  std::vector<CustomerWithOrders> customersWithOrders_;
  // Which customer list customersWithOrders_ was read for: every reload counts one up.
  int customerListNumber_ = 0;
  int customersWithOrdersOf_ = -1;
  QString ordersError_;
  QString customersError_;
  bool ordersShown_ = true;
  bool customersShown_ = true;
  bool ordersStale_ = true;
  bool customersStale_ = true;
  bool ordersLoaded_ = false;
  bool customersLoaded_ = false;
  QString orderSearch_;
  QString statusFilter_ = allStatuses;
  bool showArchivedOrders_ = false;
  QString customerSearch_;
  bool showArchivedCustomers_ = false;
};

}  // namespace plivan
