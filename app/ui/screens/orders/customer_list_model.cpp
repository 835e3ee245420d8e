/*
 * Exposes a PagedList of customer summaries as a flat list model. `setCustomers` swaps in a new
 * list with a full reset. The view's `canFetchMore`/`fetchMore` calls then read further pages and
 * insert their rows. The display and accessible text both come from `spokenText`.
 */
#include "ui/screens/orders/customer_list_model.h"

#include "ui/screens/orders/order_display.h"

#include <exception>

namespace plivan {

void CustomerListModel::setCustomers(std::shared_ptr<PagedList<CustomerListPage>> customers) {
  // A reset makes attached views drop every row they had before the new list is installed.
  beginResetModel();
  customers_ = std::move(customers);
  endResetModel();
}

int CustomerListModel::rowCount(const QModelIndex& parent) const {
  // Child indexes have no rows, so the model stays flat.
  return parent.isValid() ? 0 : static_cast<int>(customers_->items().size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
  // Rows past the loaded items return nothing.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return spokenText(customerAt(index.row()));
  return {};
}

bool CustomerListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && customers_->hasMore();
}

void CustomerListModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  CustomerListPage page;
  try {
    // A failed read stops the list and reports the error message, so the view stops asking for
    // more pages.
    page = customers_->readNext();
  } catch (const std::exception& error) {
    customers_->stop();
    emit fetchFailed(QString::fromUtf8(error.what()));
    return;
  }
  // An empty page is still appended, so the list records it, but no insert is signalled because no
  // rows are added.
  if (page.items.empty()) {
    customers_->append(std::move(page));
    return;
  }
  const int first = rowCount();
  // For example, with 20 rows loaded and a page of 20, rows 20 through 39 are announced before the
  // append.
  beginInsertRows({}, first, first + static_cast<int>(page.items.size()) - 1);
  customers_->append(std::move(page));
  endInsertRows();
}

QString CustomerListModel::summaryText(const CustomerSummary& customer) {
  return QString::number(customer.totalOrderCount()) + QStringLiteral(" Sipariş • Toplam ") +
         order_display::money(customer.totalOrdersAmount());
}

// Joins the parts with ", " in this order: name, "Arşivli" if archived, phone, e-mail, non-blank
// address, then the order summary.
QString CustomerListModel::spokenText(const CustomerSummary& entry) {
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
