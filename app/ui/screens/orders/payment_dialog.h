#pragma once

#include "data/models/order_entity.h"
#include "ui/widgets/plivan_dialog.h"

class QLabel;

namespace plivan {

class PlivanTextField;

// "Ödeme / Tahsilat Girişi": the amount received, prefilled with what is still owed. Accepted
// only with an amount above 0; amount() is then that amount.
class PaymentDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit PaymentDialog(const OrderEntity& order, QWidget* parent = nullptr);

  double amount() const;
  PlivanTextField* amountField() const { return amount_; }
  PlivanButton* recordButton() const { return record_; }
  QLabel* errorLabel() const { return error_; }

 private:
  void tryRecord();

  PlivanTextField* amount_;
  QLabel* error_;
  PlivanButton* record_;
};

}  // namespace plivan
