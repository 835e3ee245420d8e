#pragma once

#include "ui/widgets/plivan_card.h"

#include <vector>

class QVBoxLayout;

namespace plivan {

class CalculatorController;
class FilamentRowWidget;
class PlivanButton;

// "Filament Satırları": one row widget per filament line and the "Filament Ekle" action.
class FilamentCard : public PlivanCard {
  Q_OBJECT

 public:
  FilamentCard(CalculatorController& controller, QWidget* parent = nullptr);
  // Rebuilds the rows when their number changed, otherwise refreshes them in place.
  void sync();
  const std::vector<FilamentRowWidget*>& rows() const { return rows_; }
  PlivanButton* addButton() const { return add_; }

 private:
  CalculatorController& controller_;
  QVBoxLayout* rowsLayout_;
  std::vector<FilamentRowWidget*> rows_;
  PlivanButton* add_;
};

}  // namespace plivan
