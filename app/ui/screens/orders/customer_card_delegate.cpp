/*
 * Draws each customer row as a card and handles clicks and tooltips on the card's painted buttons.
 * `actionRect` is the single source of the button geometry. `paint` draws at those rectangles,
 * `editorEvent` hit-tests clicks against them, and `helpEvent` hit-tests tooltips against them, so
 * the drawn buttons and their click areas line up. Row data comes from CustomerListModel, and a
 * click is reported through `actionTriggered` with the row and the action.
 */
#include "ui/screens/orders/customer_card_delegate.h"

#include "ui/screens/orders/customer_list_model.h"
#include "ui/screens/orders/order_card_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace plivan {

namespace {

// Insets the item by 1 px and leaves `kSpacing` free at the bottom, which is the gap between
// stacked cards. With the 152 px item height from `sizeHint`, the card is 141 px tall.
QRect cardRect(const QRect& itemRect) {
  return itemRect.adjusted(1, 1, -1, -CustomerCardDelegate::kSpacing);
}

}  // namespace

CustomerCardDelegate::CustomerCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      edit_(PlivanIcon::pixmap(QStringLiteral("duzenle"), 18, AppTheme::text())),
      archive_(PlivanIcon::pixmap(QStringLiteral("kaydet"), 18, AppTheme::text())) {}

QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kCardHeight + kSpacing};
}

// The buttons sit inside the card's 14 px by 12 px padding. Archive is the 32 px square at the
// right edge and edit sits 40 px to its left; for example, with inner.right() at 500, archive
// spans 469 to 500 and edit spans 429 to 460. New-order is as wide as its text plus 24 px and is
// aligned to the bottom right.
QRect CustomerCardDelegate::actionRect(const QRect& itemRect, Action action) {
  const QRect inner = cardRect(itemRect).adjusted(14, 12, -14, -12);
  switch (action) {
    case Action::archive:
      return {inner.right() - 31, inner.top() - 4, 32, 32};
    case Action::edit:
      return {inner.right() - 71, inner.top() - 4, 32, 32};
    case Action::newOrder: {
      const QFontMetrics metrics(AppTheme::bodyFont(13, QFont::DemiBold));
      const int width = metrics.horizontalAdvance(newOrderText()) + 24;
      return {inner.right() - width + 1, inner.bottom() - 31, width, 32};
    }
  }
  // Only reached for a value outside the enum; an empty rectangle contains no point, so it can
  // never match a click.
  return {};
}

void CustomerCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // Rows from any other model are left unpainted.
  const auto* model = qobject_cast<const CustomerListModel*>(index.model());
  if (!model) return;
  const CustomerSummary& entry = model->customerAt(index.row());
  const CustomerEntity& customer = entry.customer;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(option.rect);
  // A focused card gets a 2 px primary-coloured border, so keyboard focus is visible on the
  // painted card.
  const bool focused = option.state & QStyle::State_HasFocus;
  painter->setPen(QPen(focused ? AppTheme::primary() : AppTheme::border(), focused ? 2 : 1));
  painter->setBrush(AppTheme::surface());
  painter->drawRoundedRect(card, 10, 10);
  const QRect inner = card.adjusted(14, 12, -14, -12);

  // Name, archived badge, the two icon buttons.
  const QRect editRect = actionRect(option.rect, Action::edit);
  painter->setFont(AppTheme::bodyFont(15, QFont::DemiBold));
  painter->setPen(AppTheme::text());
  // For an archived customer, 90 px is kept clear for the 80 px "Arşivli" chip plus its 10 px gap
  // before the edit button; otherwise only a 10 px gap is kept.
  const int nameRoom = editRect.left() - inner.left() - (customer.isArchived() ? 90 : 10);
  const QString name = painter->fontMetrics().elidedText(customer.name, Qt::ElideRight, nameRoom);
  const int nameWidth = painter->fontMetrics().horizontalAdvance(name);
  painter->drawText(QRect(inner.left(), inner.top(), nameWidth + 2, 24), Qt::AlignVCenter | Qt::AlignLeft,
                    name);
  if (customer.isArchived()) {
    // The chip starts 10 px after the elided name's actual width, so it follows the name directly
    // instead of sitting at a fixed column.
    paintChip(painter, QRect(inner.left() + nameWidth + 10, inner.top(), 80, 24), QStringLiteral("Arşivli"),
              QColor(0x5B, 0x65, 0x72), false, AppTheme::bodyFont(12, QFont::DemiBold));
  }
  // Edit and archive share the same outlined-square drawing; each pixmap is placed relative to its
  // button's centre.
  for (const auto& [action, pixmap] :
       {std::pair{Action::edit, &edit_}, std::pair{Action::archive, &archive_}}) {
    const QRect button = actionRect(option.rect, action);
    painter->setPen(AppTheme::border());
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(button.adjusted(0, 0, -1, -1), 6, 6);
    painter->drawPixmap(button.center().x() - 8, button.center().y() - 8, *pixmap);
  }

  // Phone, e-mail, address.
  painter->setFont(AppTheme::bodyFont(13));
  painter->setPen(AppTheme::textMuted());
  QStringList contact;
  // Missing phone or e-mail is left out, and the remaining items share one line separated by four
  // spaces, elided to the card width.
  if (customer.phone) contact << QStringLiteral("☎ ") + *customer.phone;
  if (customer.email) contact << QStringLiteral("✉ ") + *customer.email;
  const QRect contactRect(inner.left(), inner.top() + 30, inner.width(), 18);
  painter->drawText(contactRect, Qt::AlignVCenter | Qt::AlignLeft,
                    painter->fontMetrics().elidedText(contact.join(QStringLiteral("    ")), Qt::ElideRight,
                                                      contactRect.width()));
  // The address line, 20 px below the contact line, is drawn only when an address exists and is
  // not blank.
  if (customer.address && !customer.address->isEmpty()) {
    const QRect addressRect = contactRect.translated(0, 20);
    painter->drawText(
        addressRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(*customer.address, Qt::ElideRight, addressRect.width()));
  }

  // Divider, summary and the new-order button.
  const QRect newOrder = actionRect(option.rect, Action::newOrder);
  painter->setPen(AppTheme::border());
  // The divider sits 6 px above the new-order button, spanning the card's inner width.
  painter->drawLine(inner.left(), newOrder.top() - 6, inner.right(), newOrder.top() - 6);
  painter->setPen(AppTheme::text());
  painter->setFont(AppTheme::bodyFont(13, QFont::Medium));
  // The order summary fills the space to the left of the new-order button.
  painter->drawText(QRect(inner.left(), newOrder.top(), newOrder.left() - inner.left(), newOrder.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, CustomerListModel::summaryText(entry));
  painter->setPen(AppTheme::primary());
  painter->setBrush(AppTheme::primarySoft());
  painter->drawRoundedRect(newOrder.adjusted(0, 0, -1, -1), 6, 6);
  painter->setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  painter->drawText(newOrder, Qt::AlignCenter, newOrderText());
  painter->restore();
}

// A left-button release inside a button emits that row and action and consumes the event. Any
// other event, or a release outside the buttons, goes to the base delegate.
bool CustomerCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      for (Action action : {Action::edit, Action::archive, Action::newOrder}) {
        if (actionRect(option.rect, action).contains(mouse->position().toPoint())) {
          emit actionTriggered(index.row(), action);
          return true;
        }
      }
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CustomerCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Only the edit and archive buttons get tooltips. The archive tooltip follows the customer's
  // current state: "Arşivden Çıkar" when archived, "Arşive Al" otherwise.
  const auto* model = qobject_cast<const CustomerListModel*>(index.model());
  if (event->type() == QEvent::ToolTip && model) {
    QString tip;
    if (actionRect(option.rect, Action::edit).contains(event->pos())) {
      tip = QStringLiteral("Düzenle");
    } else if (actionRect(option.rect, Action::archive).contains(event->pos())) {
      tip = model->customerAt(index.row()).customer.isArchived() ? QStringLiteral("Arşivden Çıkar")
                                                                 : QStringLiteral("Arşive Al");
    }
    if (!tip.isEmpty()) {
      QToolTip::showText(event->globalPos(), tip, view);
      return true;
    }
    // Anywhere else on the card, any visible tooltip is hidden and the event is still consumed, so
    // the base delegate shows none.
    QToolTip::hideText();
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace plivan
