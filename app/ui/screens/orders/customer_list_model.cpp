#include "ui/screens/orders/customer_list_model.h"

#include "ui/screens/orders/order_display.h"

#include <algorithm>

namespace plivan {

void CustomerListModel::setCustomers(std::shared_ptr<const std::vector<CustomerWithOrders>> customers) {
  beginResetModel();
  customers_ = std::move(customers);
  shown_ = std::min(kPageSize, static_cast<int>(customers_->size()));
  endResetModel();
}

int CustomerListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return spokenText(customerAt(index.row()));
  return {};
}

bool CustomerListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && shown_ < static_cast<int>(customers_->size());
}

void CustomerListModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  const int more = std::min(kPageSize, static_cast<int>(customers_->size()) - shown_);
  if (more <= 0) return;
  beginInsertRows({}, shown_, shown_ + more - 1);
  shown_ += more;
  endInsertRows();
}

QString CustomerListModel::summaryText(const CustomerWithOrders& customer) {
  return QString::number(customer.totalOrderCount()) + QStringLiteral(" Sipariş • Toplam ") +
         order_display::money(customer.totalOrdersAmount());
}

QString CustomerListModel::spokenText(const CustomerWithOrders& entry) {
  const CustomerEntity& customer = entry.customer;
  QStringList parts{customer.name};
  if (customer.isArchived()) parts << QStringLiteral("Arşivli");
  if (customer.phone) parts << *customer.phone;
  if (customer.email) parts << *customer.email;
  if (customer.address && !customer.address->isEmpty()) parts << *customer.address;
  parts << summaryText(entry);
  return parts.join(QStringLiteral(", "));
}

}  // namespace plivan
