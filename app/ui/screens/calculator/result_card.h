#pragma once

#include <QWidget>

class QLabel;

namespace plivan {

class CalculatorController;

// The wide window's price card with the four figures below it.
class ResultCard : public QWidget {
  Q_OBJECT

 public:
  explicit ResultCard(QWidget* parent = nullptr);
  // Shows the controller's last result; the caller hides the card while there is none.
  void showResult(const CalculatorController& controller);

  QLabel* priceTitle() const { return priceTitle_; }
  QLabel* grossPrice() const { return gross_; }
  QLabel* vatLine() const { return vatLine_; }
  QLabel* commissionLine() const { return commission_; }
  QLabel* riskCost() const { return riskCost_; }
  QLabel* netProfit() const { return netProfit_; }
  QLabel* margin() const { return margin_; }
  QLabel* costPerGram() const { return costPerGram_; }
  QLabel* piecesPerKg() const { return piecesPerKg_; }

 private:
  QLabel* priceTitle_;
  QLabel* gross_;
  QLabel* vatLine_;
  QLabel* commission_;
  QLabel* riskCost_;
  QLabel* netProfit_;
  QLabel* margin_;
  QLabel* costPerGram_;
  QLabel* piecesPerKg_;
};

}  // namespace plivan
