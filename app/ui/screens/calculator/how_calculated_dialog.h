#pragma once

#include "core/calculation/calculation_input.h"
#include "core/calculation/calculation_result.h"
#include "ui/screens/calculator/how_calculated_step.h"

#include <QDialog>

#include <vector>

namespace plivan {

// Walks the user through the engine's steps with the figures of one calculation, so the price
// can be checked by hand. Read-only.
class HowCalculatedDialog : public QDialog {
  Q_OBJECT

 public:
  HowCalculatedDialog(const CalculationInput& input, const CalculationResult& result,
                      QWidget* parent = nullptr);

  // The tiles in order; the hardware and wear-part steps only when their amount is above 0.
  static std::vector<HowCalculatedStep> steps(const CalculationInput& input, const CalculationResult& result);

 private:
  QWidget* stepTile(const HowCalculatedStep& step);
};

}  // namespace plivan
