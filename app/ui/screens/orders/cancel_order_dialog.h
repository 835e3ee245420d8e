#pragma once

#include "ui/widgets/plivan_dialog.h"

class QCheckBox;

namespace plivan {

// "Siparişi İptal Et": asks before cancelling and whether the filament goes back to stock.
class CancelOrderDialog : public PlivanDialog {
  Q_OBJECT

 public:
  explicit CancelOrderDialog(const QString& orderNumber, QWidget* parent = nullptr);

  QCheckBox* returnStockBox() const { return returnStock_; }
  bool returnStock() const;
  PlivanButton* confirmButton() const { return confirm_; }
  PlivanButton* backButton() const { return back_; }

 private:
  QCheckBox* returnStock_;
  PlivanButton* back_;
  PlivanButton* confirm_;
};

}  // namespace plivan
