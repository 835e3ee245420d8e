#include "ui/screens/orders/order_list_model.h"

#include "core/order/order_status.h"
#include "ui/screens/orders/order_display.h"

#include <algorithm>

namespace plivan {

void OrderListModel::setOrders(std::shared_ptr<const std::vector<OrderEntity>> orders) {
  beginResetModel();
  orders_ = std::move(orders);
  shown_ = std::min(kPageSize, static_cast<int>(orders_->size()));
  endResetModel();
}

int OrderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  const OrderEntity& order = orderAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return spokenText(order);
    case OrderRole:
      return order.id;
    default:
      return {};
  }
}

bool OrderListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && shown_ < static_cast<int>(orders_->size());
}

void OrderListModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  const int more = std::min(kPageSize, static_cast<int>(orders_->size()) - shown_);
  if (more <= 0) return;
  beginInsertRows({}, shown_, shown_ + more - 1);
  shown_ += more;
  endInsertRows();
}

QString OrderListModel::spokenText(const OrderEntity& order) {
  QStringList parts{order.orderNumber, order.title, OrderStatus::getLabel(order.status),
                    order.customerName.value_or(QString()).isEmpty() ? QStringLiteral("Müşterisiz (Serbest)")
                                                                     : *order.customerName,
                    order_display::date(order.orderDate)};
  if (order.deliveryDate) parts << QStringLiteral("Teslim: ") + order_display::date(*order.deliveryDate);
  if (order.isArchived) parts << QStringLiteral("Arşivde");
  parts << order_display::paymentLabel(order.paymentStatus);
  if (order.remainingPayment() > 0 && order.paidAmount > 0) {
    parts << QStringLiteral("Kalan: ") + order_display::money(order.remainingPayment());
  }
  parts << order_display::money(order.totalPrice);
  return parts.join(QStringLiteral(", "));
}

}  // namespace plivan
