#pragma once

#include "data/models/order_entity.h"
#include "data/repositories/order_summary_query.h"
#include "ui/screens/orders/paged_list.h"

#include <QAbstractListModel>

#include <memory>

namespace plivan {

// The order list, read from the database a page at a time as the view scrolls: a list of 50 000
// orders costs what the rows on screen cost until the user scrolls towards the end.
class OrderListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kPageSize = kCardPageSize;
  enum Role { OrderRole = Qt::UserRole + 1 };

  explicit OrderListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setOrders(std::shared_ptr<PagedList<OrderListPage>> orders);
  // The order of a row; rows are valid while the model is not reset.
  const OrderEntity& orderAt(int row) const { return orders_->items()[static_cast<size_t>(row)]; }
  // Every order the filter matches, read or not.
  int totalCount() const { return static_cast<int>(orders_->total()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // What a screen reader says for the card: every text the card shows, in reading order.
  static QString spokenText(const OrderEntity& order);

 signals:
  // Reading the next page failed; nothing more is read until the list is set anew.
  void fetchFailed(const QString& message);

 private:
  std::shared_ptr<PagedList<OrderListPage>> orders_ = std::make_shared<PagedList<OrderListPage>>();
};

}  // namespace plivan
