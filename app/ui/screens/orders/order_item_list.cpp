/*
 * Shows an order's items as painted cards, each with edit and remove buttons. The model keeps a
 * vector that setItems replaces as a whole, and it gives one comma-joined string for both display
 * and accessibility. The delegate paints each card with fixed geometry, taller when the item has a
 * note. actionRect computes the button rectangles for both paint and editorEvent, so a click
 * always lands where a button was drawn. The view maps Enter, F2 and Delete to the same actions
 * through its own signal.
 */
#include "ui/screens/orders/order_item_list.h"

#include "ui/screens/orders/order_card_delegate.h"
#include "ui/screens/orders/order_display.h"
#include "ui/theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace plivan {

namespace {

// Row height is 70 px, plus 18 when a note line is shown, plus an 8 px gap below each card.
constexpr int kRowHeight = 70;
constexpr int kNotesHeight = 18;
constexpr int kSpacing = 8;

}  // namespace

void OrderItemListModel::setItems(std::vector<OrderItemEntity> items) {
  // A full reset, since the whole vector is replaced and row identities do not carry over.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

int OrderItemListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QString OrderItemListModel::detailText(const OrderItemEntity& item) {
  return QString::number(item.quantity) + QStringLiteral(" adet × ") + order_display::money(item.unitPrice) +
         QStringLiteral(" (Maliyet: ") + order_display::money(item.unitCost) + QStringLiteral(")");
}

QVariant OrderItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // Display and accessible text are the same string, so the screen reader hears what the card
  // shows.
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  const OrderItemEntity& item = itemAt(index.row());
  QStringList parts{item.description};
  if (item.printJobId) parts << QStringLiteral("Baskı Kaydı");
  parts << detailText(item);
  if (item.notes && !item.notes->isEmpty()) parts << QStringLiteral("Not: ") + *item.notes;
  parts << order_display::money(item.totalPrice);
  // Parts follow the painted order: description, record chip, detail line, note, total.
  return parts.join(QStringLiteral(", "));
}

QSize OrderItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const OrderItemListModel*>(index.model());
  // Without the expected model the row gets no note height.
  const bool notes =
      model && model->itemAt(index.row()).notes && !model->itemAt(index.row()).notes->isEmpty();
  return {option.rect.width(), kRowHeight + (notes ? kNotesHeight : 0) + kSpacing};
}

QRect OrderItemDelegate::actionRect(const QRect& itemRect, Action action) {
  // The card leaves out the 8 px gap at the bottom and 1 px on the right; paint uses the same
  // rectangle.
  const QRect card = itemRect.adjusted(0, 0, -1, -kSpacing);
  // Buttons are 36 px tall and centred vertically on the card.
  const int top = card.center().y() - 18;
  if (action == Action::remove) return {card.right() - 12 - 56, top, 56, 36};
  // Remove is 56 px wide, 12 px from the card's right edge, and edit is 88 px wide, 8 px left of
  // it; with a 600 px row, remove starts at x 530 and edit at x 434.
  return {card.right() - 12 - 56 - 8 - 88, top, 88, 36};
}

void OrderItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto* model = qobject_cast<const OrderItemListModel*>(index.model());
  if (!model) return;
  const OrderItemEntity& item = model->itemAt(index.row());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = option.rect.adjusted(0, 0, -1, -kSpacing);
  const bool focused = option.state & QStyle::State_HasFocus;
  // A focused card gets a 2 px primary border so keyboard focus is visible.
  painter->setPen(QPen(focused ? AppTheme::primary() : AppTheme::border(), focused ? 2 : 1));
  painter->setBrush(AppTheme::surface());
  // The half-pixel inset keeps a 1 px pen on whole pixels.
  painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

  const QRect edit = actionRect(option.rect, Action::edit);
  const QRect remove = actionRect(option.rect, Action::remove);
  const QRect inner = card.adjusted(12, 10, 0, -10);
  const QFont totalFont = AppTheme::bodyFont(15, QFont::Bold);
  const QString total = order_display::money(item.totalPrice);
  const int totalWidth = QFontMetrics(totalFont).horizontalAdvance(total);
  // The text area ends 8 px before the total, which itself ends 16 px before the edit button.
  const int textRight = edit.left() - totalWidth - 24;

  painter->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
  painter->setPen(AppTheme::text());
  const QString description =
      painter->fontMetrics().elidedText(item.description, Qt::ElideRight, textRight - inner.left() - 100);
  const int descriptionWidth = painter->fontMetrics().horizontalAdvance(description);
  painter->drawText(QRect(inner.left(), inner.top(), descriptionWidth + 2, 22), Qt::AlignVCenter,
                    description);
  if (item.printJobId) {
    // The chip starts right after the description as drawn, not at a fixed column.
    paintChip(painter, QRect(inner.left() + descriptionWidth + 8, inner.top(), 100, 22),
              QStringLiteral("Baskı Kaydı"), AppTheme::primary(), false,
              AppTheme::bodyFont(12, QFont::DemiBold));
  }
  painter->setFont(AppTheme::bodyFont(13));
  painter->setPen(AppTheme::textMuted());
  painter->drawText(QRect(inner.left(), inner.top() + 26, textRight - inner.left(), 18), Qt::AlignVCenter,
                    OrderItemListModel::detailText(item));
  // This line is drawn only for a non-empty note, matching the extra height in sizeHint.
  if (item.notes && !item.notes->isEmpty()) {
    painter->setFont(AppTheme::bodyFont(12));
    painter->drawText(QRect(inner.left(), inner.top() + 46, textRight - inner.left(), 16), Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(QStringLiteral("Not: ") + *item.notes, Qt::ElideRight,
                                                        textRight - inner.left()));
  }
  painter->setFont(totalFont);
  painter->setPen(AppTheme::text());
  painter->drawText(QRect(edit.left() - totalWidth - 16, card.top(), totalWidth + 2, card.height()),
                    Qt::AlignVCenter, total);

  const auto button = [&](const QRect& rect, const QString& text, const QColor& color) {
    // Only the error-coloured "Sil" button gets a coloured border; the others use the theme
    // border.
    painter->setPen(color == AppTheme::error() ? color : AppTheme::border());
    painter->setBrush(AppTheme::surface());
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->setPen(color);
    painter->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
    painter->drawText(rect, Qt::AlignCenter, text);
  };
  button(edit, QStringLiteral("Düzenle"), AppTheme::text());
  button(remove, QStringLiteral("Sil"), AppTheme::error());
  painter->restore();
}

bool OrderItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Only a left-button release over a button counts; every other event goes to the base delegate.
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (Action action : {Action::edit, Action::remove}) {
      if (mouse->button() == Qt::LeftButton &&
          actionRect(option.rect, action).contains(mouse->position().toPoint())) {
        emit actionTriggered(index.row(), action);
        // The click is consumed so the base class does not also handle it.
        return true;
      }
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

OrderItemListView::OrderItemListView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("itemList"));
  setAccessibleName(QStringLiteral("Sipariş Kalemleri"));
  setToolTip(QStringLiteral("Enter: Düzenle • Delete: Sil"));
  setAccessibleDescription(toolTip());
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  viewport()->setAutoFillBackground(false);
  // The list background is transparent, so the cards sit on the parent's background.
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

void OrderItemListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  // Without a current item, every key goes to QListView.
  if (current.isValid()) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_F2:
        emit actionRequested(current.row(), OrderItemDelegate::Action::edit);
        // Returns without calling the base, so Enter or Delete is not also handled by QListView.
        return;
      case Qt::Key_Delete:
        emit actionRequested(current.row(), OrderItemDelegate::Action::remove);
        return;
      default:
        break;
    }
  }
  QListView::keyPressEvent(event);
}

}  // namespace plivan
