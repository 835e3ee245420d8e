/*
 * Declares the narrow window's summary frame, whose five labels are created once and refilled by
 * showResult from the controller's last result, each reachable through its own getter.
 */
#pragma once

#include <QFrame>

class QLabel;

namespace plivan {

class CalculatorController;

// The narrow window's one-card summary of the price.
class SummaryCard : public QFrame {
  Q_OBJECT

 public:
  explicit SummaryCard(QWidget* parent = nullptr);
  void showResult(const CalculatorController& controller);

  QLabel* title() const { return title_; }
  QLabel* profit() const { return profit_; }
  QLabel* grossPrice() const { return gross_; }
  QLabel* vatLine() const { return vat_; }
  QLabel* costLine() const { return cost_; }

 private:
  QLabel* title_;
  QLabel* profit_;
  QLabel* gross_;
  QLabel* vat_;
  QLabel* cost_;
};

}  // namespace plivan
