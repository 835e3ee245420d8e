#pragma once

#include <QPixmap>
#include <QPoint>
#include <QStyledItemDelegate>

namespace plivan {

// Paints one spool as a card: filament icon, name, material line, badge, the menu button, the
// remaining line with its percentage, the fill bar and, when bought at a price, the price line.
// A click on the menu button asks for the card's menu.
class SpoolCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kCardHeight = 148;
  static constexpr int kMargin = 6;

  explicit SpoolCardDelegate(QObject* parent = nullptr);

  // The width every card takes (the list sets it to fill its columns).
  void setCardWidth(int width) { cardWidth_ = width; }
  int cardWidth() const { return cardWidth_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the menu button of a card drawn in `itemRect` sits.
  static QRect menuButtonRect(const QRect& itemRect);
  // Where its fill bar runs, empty part included.
  static QRectF fillBarRect(const QRect& itemRect);

 signals:
  // `at` is the global point under the button's lower left corner.
  void menuRequested(const QModelIndex& index, const QPoint& at);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  int cardWidth_ = 360;
  mutable QPixmap filamentIcon_;
  mutable qreal iconRatio_ = 0;
};

}  // namespace plivan
