#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace plivan {

// Paints one customer as a card with its three actions (edit, archive, new order) as painted
// buttons; a click on one reports the row.
class CustomerCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kCardHeight = 142;
  static constexpr int kSpacing = 10;
  enum class Action { edit, archive, newOrder };

  explicit CustomerCardDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // Where each action's button lies on a card drawn in `itemRect`.
  static QRect actionRect(const QRect& itemRect, Action action);
  static QString newOrderText() { return QStringLiteral("Bu Müşteriye Sipariş Aç"); }

 signals:
  void actionTriggered(int row, plivan::CustomerCardDelegate::Action action);

 private:
  QPixmap edit_;
  QPixmap archive_;
};

}  // namespace plivan
