/*
 * Declares the card that shows the controller's hardware rows. Its accessors expose the row
 * widgets, the add button and the empty hint, and sync refreshes them from the controller.
 */
#pragma once

#include "ui/widgets/plivan_card.h"

#include <vector>

class QLabel;
class QVBoxLayout;

namespace plivan {

class CalculatorController;
class HardwareRowWidget;
class PlivanButton;

// "Ek Donanım": screws, magnets and nuts built into the part.
class HardwareCard : public PlivanCard {
  Q_OBJECT

 public:
  HardwareCard(CalculatorController& controller, QWidget* parent = nullptr);
  void sync();
  const std::vector<HardwareRowWidget*>& rows() const { return rows_; }
  PlivanButton* addButton() const { return add_; }
  QLabel* emptyText() const { return empty_; }

 private:
  CalculatorController& controller_;
  QVBoxLayout* rowsLayout_;
  std::vector<HardwareRowWidget*> rows_;
  PlivanButton* add_;
  QLabel* empty_;
};

}  // namespace plivan
