#pragma once

#include "core/order/order_report_data.h"

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace plivan {

// The first five customer groups by revenue: rank, name, orders and profit, revenue and what is owed.
class TopCustomersList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShown = 5;
  explicit TopCustomersList(QWidget* parent = nullptr);
  void setCustomers(const std::vector<CustomerFinancialSummary>& customers);
  // Per shown row its texts, top to bottom: rank, name, detail, revenue, receivable (may be empty).
  std::vector<QStringList> rowTexts() const;
  QString emptyText() const;

 private:
  QVBoxLayout* rows_;
  QLabel* empty_;
};

// The spools that used the most filament in the period, from the stock ledger.
class ConsumptionList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShown = 5;
  explicit ConsumptionList(QWidget* parent = nullptr);
  void setConsumption(const std::vector<MaterialConsumptionSummary>& consumption);
  // Per shown row: spool name, material name, grams.
  std::vector<QStringList> rowTexts() const;
  QString emptyText() const;

  static QString gramsText(double grams);

 private:
  QVBoxLayout* rows_;
  QLabel* empty_;
};

}  // namespace plivan
