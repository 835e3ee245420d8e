#pragma once

#include "data/models/customer_entity.h"
#include "data/models/order_entity.h"
#include "data/models/print_job_entity.h"
#include "ui/widgets/plivan_dialog.h"

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace plivan {

class Clock;
class PlivanTextField;
class SqliteDatabase;

// "Baskıyı Siparişe Ekle": puts one saved job into an open order or into a new one. Accepted when
// the job was added, rejected when cancelled; it writes no stock movement (the filament left the
// spool when the job was saved).
class AddToOrderDialog : public PlivanDialog {
  Q_OBJECT

 public:
  // Opens the customer form and creates the customer it gives; nothing when cancelled.
  using CustomerCreator = std::function<std::optional<CustomerEntity>(QWidget* parent)>;

  // Reads the open orders and the customers from `database` at once. Without `createCustomer`
  // the "+ Yeni Müşteri" link is not offered.
  AddToOrderDialog(const PrintJobEntity& job, SqliteDatabase& database, const Clock& clock,
                   CustomerCreator createCustomer = {}, QWidget* parent = nullptr);

  bool isExistingMode() const;
  void setExistingMode(bool existing);
  bool offersExistingOrders() const { return !openOrders_.empty(); }
  const std::vector<OrderEntity>& openOrders() const { return openOrders_; }
  // The customers of the choice after "Müşterisiz (Serbest)", in their order.
  const std::vector<CustomerEntity>& customers() const { return customers_; }
  // The chosen customer's id; nothing for "Müşterisiz (Serbest)".
  std::optional<QString> selectedCustomerId() const;
  void selectCustomer(int customerIndex);
  void selectOrder(int orderIndex);
  QString orderLine(int orderIndex) const;
  QString summaryText() const;

  QRadioButton* existingChoice() const { return existingChoice_; }
  QRadioButton* newChoice() const { return newChoice_; }
  QListWidget* orderList() const { return orderList_; }
  PlivanTextField* titleField() const { return titleField_; }
  QComboBox* customerChoice() const { return customerChoice_; }
  QPushButton* newCustomerLink() const { return newCustomerLink_; }
  PlivanButton* confirmButton() const { return confirmButton_; }

  // What "Siparişe Ekle" does: adds and accepts, or shows why not and stays open.
  bool add();

 private:
  void refreshMode();
  void addNewCustomer();
  void showError(const QString& message);

  PrintJobEntity job_;
  SqliteDatabase& database_;
  const Clock& clock_;
  CustomerCreator createCustomer_;
  std::vector<OrderEntity> openOrders_;
  std::vector<CustomerEntity> customers_;
  QRadioButton* existingChoice_ = nullptr;
  QRadioButton* newChoice_ = nullptr;
  QListWidget* orderList_ = nullptr;
  QWidget* newOrderBox_ = nullptr;
  PlivanTextField* titleField_ = nullptr;
  QComboBox* customerChoice_ = nullptr;
  QPushButton* newCustomerLink_ = nullptr;
  PlivanButton* confirmButton_ = nullptr;
  QString summary_;
};

}  // namespace plivan
