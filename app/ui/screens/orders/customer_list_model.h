#pragma once

#include "core/order/customer_service.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace plivan {

// The customer list with each customer's orders, handed to the view a page at a time.
class CustomerListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 200;

  explicit CustomerListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setCustomers(std::shared_ptr<const std::vector<CustomerWithOrders>> customers);
  const CustomerWithOrders& customerAt(int row) const { return (*customers_)[static_cast<size_t>(row)]; }
  int totalCount() const { return static_cast<int>(customers_->size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // "3 Sipariş • Toplam 150,00 TL"
  static QString summaryText(const CustomerWithOrders& customer);
  static QString spokenText(const CustomerWithOrders& customer);

 private:
  std::shared_ptr<const std::vector<CustomerWithOrders>> customers_ =
      std::make_shared<const std::vector<CustomerWithOrders>>();
  int shown_ = 0;
};

}  // namespace plivan
