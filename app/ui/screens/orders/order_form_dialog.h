#pragma once

#include "data/models/customer_entity.h"
#include "ui/screens/orders/orders_controller.h"
#include "ui/widgets/plivan_dialog.h"

#include <QDate>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;

namespace plivan {

class PlivanTextField;

// "Yeni Sipariş Oluştur": title, optional customer (one can be made on the spot), order date,
// optional target delivery date and notes. Accepted only with a title and a delivery date not
// before the order date; values() then describes the order.
class OrderFormDialog : public PlivanDialog {
  Q_OBJECT

 public:
  // Makes a customer from the customer form's values (and may throw the service's error).
  using CustomerMaker = std::function<CustomerEntity(const CustomerFormValues&)>;

  OrderFormDialog(const std::vector<CustomerEntity>& customers, const std::optional<QString>& preselectedId,
                  const LocalDateTime& now, CustomerMaker makeCustomer, QWidget* parent = nullptr);

  OrderFormValues values() const;
  // Opens the customer form; a customer made there goes to the top of the choice, selected.
  void openCustomerForm();
  // Opens the picker of the target delivery date (from the order date to 1 January 2035).
  void openDeliveryPicker();
  void setDeliveryDate(const std::optional<QDate>& date);

  PlivanTextField* titleField() const { return title_; }
  QComboBox* customerChoice() const { return customer_; }
  QDateEdit* orderDateEdit() const { return orderDate_; }
  PlivanButton* deliveryButton() const { return delivery_; }
  PlivanButton* newCustomerButton() const { return newCustomer_; }
  PlivanTextField* notesField() const { return notes_; }
  PlivanButton* createButton() const { return create_; }
  QLabel* errorLabel() const { return error_; }
  std::optional<QDate> deliveryDate() const { return deliveryDate_; }

 private:
  void tryCreate();
  void showError(const QString& text);

  CustomerMaker makeCustomer_;
  PlivanTextField* title_;
  QComboBox* customer_;
  PlivanButton* newCustomer_;
  QDateEdit* orderDate_;
  PlivanButton* delivery_;
  PlivanTextField* notes_;
  QLabel* error_;
  PlivanButton* create_;
  LocalDateTime now_;
  std::optional<QDate> deliveryDate_;
};

}  // namespace plivan
