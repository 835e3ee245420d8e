#pragma once

#include "data/repositories/customer_summary_query.h"
#include "ui/screens/orders/paged_list.h"

#include <QAbstractListModel>

#include <memory>

namespace plivan {

// The customer list with each customer's order figures, read a page at a time as the view scrolls.
class CustomerListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kPageSize = kCardPageSize;

  explicit CustomerListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setCustomers(std::shared_ptr<PagedList<CustomerListPage>> customers);
  const CustomerSummary& customerAt(int row) const { return customers_->items()[static_cast<size_t>(row)]; }
  // Every customer the filter matches, read or not.
  int totalCount() const { return static_cast<int>(customers_->total()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // "3 Sipariş • Toplam 150,00 TL"
  static QString summaryText(const CustomerSummary& customer);
  static QString spokenText(const CustomerSummary& customer);

 signals:
  // Reading the next page failed; nothing more is read until the list is set anew.
  void fetchFailed(const QString& message);

 private:
  std::shared_ptr<PagedList<CustomerListPage>> customers_ = std::make_shared<PagedList<CustomerListPage>>();
};

}  // namespace plivan
