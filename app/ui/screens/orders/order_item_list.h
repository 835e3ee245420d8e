#pragma once

#include "data/models/order_item_entity.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

namespace plivan {

// The items of one order, oldest first.
class OrderItemListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit OrderItemListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setItems(std::vector<OrderItemEntity> items);
  const OrderItemEntity& itemAt(int row) const { return items_[static_cast<size_t>(row)]; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // "2 adet × 10,00 TL (Maliyet: 5,00 TL)"
  static QString detailText(const OrderItemEntity& item);

 private:
  std::vector<OrderItemEntity> items_;
};

// Paints an item row with its "Düzenle" and "Sil" buttons; a click on one reports the row.
class OrderItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum class Action { edit, remove };

  explicit OrderItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  static QRect actionRect(const QRect& itemRect, Action action);

 signals:
  void actionTriggered(int row, plivan::OrderItemDelegate::Action action);
};

// The item list: Enter or F2 edits the current item, Delete removes it, as the buttons do.
class OrderItemListView : public QListView {
  Q_OBJECT

 public:
  explicit OrderItemListView(QWidget* parent = nullptr);

 signals:
  void actionRequested(int row, plivan::OrderItemDelegate::Action action);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace plivan
