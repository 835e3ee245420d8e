/*
 * Declares the orders screen widget together with accessors that hand out its controller, tabs,
 * fields, lists, models and state pages for use from outside. All the widget pointers are filled
 * by the two tab builders during construction and owned through Qt parenting; the controller holds
 * the list state and filters. The public actions are the same ones the buttons, cards and keys
 * run.
 */
#pragma once

#include "data/models/customer_entity.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QTabWidget;

namespace plivan {

struct AppServices;
class Clock;
class CustomerCardDelegate;
class CustomerListModel;
class ListStatePages;
class OrderCardDelegate;
class OrderDetailDialog;
class OrderListModel;
class OrdersController;
class PlivanButton;
class PlivanSwitch;
class PlivanTextField;
class SqliteDatabase;
class SyncUpdateNotifier;

// "Sipariş ve Müşteri Takibi": the orders, customers and reports tabs. Cheap to build (the main
// layout builds it anew whenever the destination changes): the lists load once the event loop
// runs, and again after every committed write to orders or customers and every sync.
class OrdersScreen : public QWidget {
  Q_OBJECT

 public:
  // Takes the database, clock and sync notifier from the services; reportsTab may be null, and
  // then an empty tab takes its place.
  OrdersScreen(AppServices& services, QWidget* reportsTab, QWidget* parent = nullptr);
  OrdersScreen(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
               QWidget* reportsTab, QWidget* parent = nullptr);
  ~OrdersScreen() override;

  // Valid from construction until the screen is destroyed; the controller is created first, in the
  // initializer list.
  OrdersController& controller() const { return *controller_; }
  QTabWidget* tabs() const { return tabs_; }

  PlivanTextField* orderSearchField() const { return orderSearch_; }
  QComboBox* statusChoice() const { return statusChoice_; }
  PlivanSwitch* orderArchiveSwitch() const { return orderArchived_; }
  PlivanButton* newOrderButton() const { return newOrder_; }
  QListView* orderList() const { return orderView_; }
  OrderListModel* orderModel() const { return orderModel_; }
  ListStatePages* orderPages() const { return orderPages_; }

  PlivanTextField* customerSearchField() const { return customerSearch_; }
  PlivanSwitch* customerArchiveSwitch() const { return customerArchived_; }
  PlivanButton* newCustomerButton() const { return newCustomer_; }
  QListView* customerList() const { return customerView_; }
  CustomerListModel* customerModel() const { return customerModel_; }
  CustomerCardDelegate* customerDelegate() const { return customerDelegate_; }
  ListStatePages* customerPages() const { return customerPages_; }

  // The actions of the screen, as its buttons and cards run them.
  OrderDetailDialog* openOrderDetail(const QString& orderId);
  // With no customer id the form opens without one passed in.
  void openNewOrder(const std::optional<QString>& customerId = std::nullopt);
  void openCustomerForm(const std::optional<CustomerEntity>& customer = std::nullopt);
  void toggleCustomerArchive(const CustomerEntity& customer);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildOrdersTab();
  QWidget* buildCustomersTab();
  void showOrders();
  void showCustomers();
  void customerAction(int row, int action);
  void showCustomerMenu(const QPoint& position);
  void fitLabels();

  // Created in the constructor's initializer list as a child of the screen, before any widget,
  // because the tab builders connect to it.
  OrdersController* controller_;

  // Set in the constructor before the tabs are built; not read before then.
  QTabWidget* tabs_;
  // These stay null only until the constructor's tab builders run; once construction finishes,
  // every one is set.
  PlivanTextField* orderSearch_ = nullptr;
  QComboBox* statusChoice_ = nullptr;
  PlivanSwitch* orderArchived_ = nullptr;
  PlivanButton* newOrder_ = nullptr;
  QListView* orderView_ = nullptr;
  OrderListModel* orderModel_ = nullptr;
  OrderCardDelegate* orderDelegate_ = nullptr;
  ListStatePages* orderPages_ = nullptr;

  PlivanTextField* customerSearch_ = nullptr;
  PlivanSwitch* customerArchived_ = nullptr;
  PlivanButton* newCustomer_ = nullptr;
  QListView* customerView_ = nullptr;
  CustomerListModel* customerModel_ = nullptr;
  CustomerCardDelegate* customerDelegate_ = nullptr;
  ListStatePages* customerPages_ = nullptr;
};

}  // namespace plivan
