#pragma once

#include "data/models/order_item_entity.h"
#include "ui/widgets/plivan_dialog.h"

#include <optional>

namespace plivan {

class PlivanTextField;

// What the item dialog hands over on "Kaydet": the unit cost already carries the KDV contained
// in the price when KDV is on, so that the item's profit is net of KDV.
struct OrderItemValues {
  QString description;
  long long quantity = 1;
  double unitPrice = 0.0;
  double unitCost = 0.0;
  std::optional<QString> notes;
};

// "Yeni Kalem Ekle" / "Kalemi Düzenle": a free item, or an existing item edited. The user enters
// a KDV-inclusive unit price and a direct unit cost without KDV.
class OrderItemDialog : public PlivanDialog {
  Q_OBJECT

 public:
  OrderItemDialog(const std::optional<OrderItemEntity>& item, bool kdvEnabled, double kdvRate,
                  QWidget* parent = nullptr);

  OrderItemValues values() const;
  // The direct cost shown for a stored unit cost: the KDV part of the price taken back out.
  static double directCostOf(double storedUnitCost, double unitPrice, bool kdvEnabled, double kdvRate);

  PlivanTextField* descriptionField() const { return description_; }
  PlivanTextField* quantityField() const { return quantity_; }
  PlivanTextField* unitPriceField() const { return unitPrice_; }
  PlivanTextField* unitCostField() const { return unitCost_; }
  PlivanTextField* notesField() const { return notes_; }
  PlivanButton* saveButton() const { return save_; }

 private:
  void trySave();

  bool kdvEnabled_;
  double kdvRate_;
  PlivanTextField* description_;
  PlivanTextField* quantity_;
  PlivanTextField* unitPrice_;
  PlivanTextField* unitCost_;
  PlivanTextField* notes_;
  PlivanButton* save_;
};

}  // namespace plivan
