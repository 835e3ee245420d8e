#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace plivan {

class ProfileCardModel;

// Paints one profile card: icon, name and the line below it on the left, the figure on the right,
// then the edit and delete icons. The list view lays its real buttons over those icons.
class ProfileCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 88;
  static constexpr int kButtonSize = 36;

  explicit ProfileCardDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The card's panel inside the row, and the two buttons in it.
  static QRect cardRect(const QRect& row);
  static QRect editRect(const QRect& row);
  static QRect deleteRect(const QRect& row);
};

}  // namespace plivan
