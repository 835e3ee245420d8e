/*
 * Declares the hardware row widget. It takes the controller and its row index and sends each edit
 * to the controller under that index; sync shows a HardwareRowModel, and the accessors return its
 * three fields and its delete button.
 */
#pragma once

#include <QWidget>

class QToolButton;

namespace plivan {

class CalculatorController;
class PlivanTextField;
struct HardwareRowModel;

// One hardware line: name, quantity, unit price and its delete button.
class HardwareRowWidget : public QWidget {
  Q_OBJECT

 public:
  HardwareRowWidget(CalculatorController& controller, int row, QWidget* parent = nullptr);
  void sync(const HardwareRowModel& model);

  PlivanTextField* nameField() const { return name_; }
  PlivanTextField* quantityField() const { return quantity_; }
  PlivanTextField* unitPriceField() const { return unitPrice_; }
  QToolButton* removeButton() const { return remove_; }

 private:
  CalculatorController& controller_;
  int row_;
  PlivanTextField* name_;
  PlivanTextField* quantity_;
  PlivanTextField* unitPrice_;
  QToolButton* remove_;
};

}  // namespace plivan
