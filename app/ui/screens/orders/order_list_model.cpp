/*
 * Exposes a shared PagedList of orders as a list model that grows as the view asks for more.
 * rowCount is the number of orders read so far, and fetchMore reads one page and inserts its rows.
 * A failed read stops the list and reports through fetchFailed.
 */
#include "ui/screens/orders/order_list_model.h"

#include "core/order/order_status.h"
#include "ui/screens/orders/order_display.h"

#include <exception>

namespace plivan {

void OrderListModel::setOrders(std::shared_ptr<PagedList<OrderListPage>> orders) {
  beginResetModel();
  orders_ = std::move(orders);
  endResetModel();
}

int OrderListModel::rowCount(const QModelIndex& parent) const {
  // Counts only the orders read so far, not totalCount().
  return parent.isValid() ? 0 : static_cast<int>(orders_->items().size());
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const OrderEntity& order = orderAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return spokenText(order);
    case OrderRole:
      // Views find the order behind a card through this role.
      return order.id;
    default:
      return {};
  }
}

bool OrderListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && orders_->hasMore();
}

void OrderListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  OrderListPage page;
  try {
    page = orders_->readNext();
  } catch (const std::exception& error) {
    // The list is stopped before the failure is reported, so a view asking again does not retry
    // the failing read.
    orders_->stop();
    emit fetchFailed(QString::fromUtf8(error.what()));
    return;
  }
  if (page.items.empty()) {
    // An empty page is still appended, but without an insert signal, since an insert of zero rows
    // would have last < first.
    orders_->append(std::move(page));
    return;
  }
  const int first = rowCount();
  // With 50 rows read and 50 new ones, rows 50 to 99 are announced.
  beginInsertRows({}, first, first + static_cast<int>(page.items.size()) - 1);
  orders_->append(std::move(page));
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
  // The remaining amount is spoken only for a partial payment, i.e. some paid and some still due.
  if (order.remainingPayment() > 0 && order.paidAmount > 0) {
    parts << QStringLiteral("Kalan: ") + order_display::money(order.remainingPayment());
  }
  parts << order_display::money(order.totalPrice);
  return parts.join(QStringLiteral(", "));
}

}  // namespace plivan
