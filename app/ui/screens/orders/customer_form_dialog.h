#pragma once

#include "data/models/customer_entity.h"
#include "ui/screens/orders/orders_controller.h"
#include "ui/widgets/plivan_dialog.h"

#include <optional>

class QLabel;

namespace plivan {

class PlivanTextField;

// "Yeni Müşteri Ekle" / "Müşteriyi Düzenle": the five customer fields. Accepted only with a name;
// values() then holds them trimmed, blanks as none (an emptied field is handed on as none).
class CustomerFormDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit CustomerFormDialog(const std::optional<CustomerEntity>& customer = std::nullopt,
                              QWidget* parent = nullptr);

  CustomerFormValues values() const;
  PlivanTextField* nameField() const { return name_; }
  PlivanTextField* phoneField() const { return phone_; }
  PlivanTextField* emailField() const { return email_; }
  PlivanTextField* addressField() const { return address_; }
  PlivanTextField* notesField() const { return notes_; }
  PlivanButton* saveButton() const { return save_; }
  QLabel* errorLabel() const { return error_; }

 private:
  void trySave();

  PlivanTextField* name_;
  PlivanTextField* phone_;
  PlivanTextField* email_;
  PlivanTextField* address_;
  PlivanTextField* notes_;
  QLabel* error_;
  PlivanButton* save_;
};

}  // namespace plivan
