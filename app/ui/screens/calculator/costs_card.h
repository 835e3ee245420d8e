#pragma once

#include "ui/screens/calculator/calculator_controller.h"
#include "ui/widgets/plivan_card.h"

#include <utility>
#include <vector>

namespace plivan {

class PlivanTextField;

// "Süre, İşçilik ve Giderler": print time, failure share, hands-on work, labour rate,
// electricity and packaging.
class CostsCard : public PlivanCard {
  Q_OBJECT

 public:
  CostsCard(CalculatorController& controller, QWidget* parent = nullptr);
  void sync();
  PlivanTextField* field(CalculatorField field) const;

 private:
  CalculatorController& controller_;
  std::vector<std::pair<CalculatorField, PlivanTextField*>> fields_;
};

}  // namespace plivan
