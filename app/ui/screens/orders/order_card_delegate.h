#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace plivan {

// Paints one order as a card: number chip, title and status chip; customer, dates and archive
// badge; payment chip, remaining amount and total.
class OrderCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kCardHeight = 124;
  static constexpr int kSpacing = 10;

  explicit OrderCardDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QPixmap person_;
  QPixmap calendar_;
};

// A rounded chip with `text` in `color` on a light tint of it; returns its width.
int paintChip(QPainter* painter, const QRect& rect, const QString& text, const QColor& color,
              bool rightAligned, const QFont& font);

}  // namespace plivan
