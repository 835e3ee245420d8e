#pragma once

#include "data/models/order_entity.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace plivan {

// The order list, handed to the view a page at a time: a list of 50 000 orders costs what the
// rows on screen cost until the user scrolls towards the end.
class OrderListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 200;
  enum Role { OrderRole = Qt::UserRole + 1 };

  explicit OrderListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setOrders(std::shared_ptr<const std::vector<OrderEntity>> orders);
  // The order of a row; rows are valid while the model is not reset.
  const OrderEntity& orderAt(int row) const { return (*orders_)[static_cast<size_t>(row)]; }
  int totalCount() const { return static_cast<int>(orders_->size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // What a screen reader says for the card: every text the card shows, in reading order.
  static QString spokenText(const OrderEntity& order);

 private:
  std::shared_ptr<const std::vector<OrderEntity>> orders_ =
      std::make_shared<const std::vector<OrderEntity>>();
  int shown_ = 0;
};

}  // namespace plivan
