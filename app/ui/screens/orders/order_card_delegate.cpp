/*
 * Paints each row of an order list as a rounded card with three bands, reading the order directly
 * from the OrderListModel behind the index. sizeHint gives every row kCardHeight plus kSpacing,
 * and paint leaves the kSpacing strip at the bottom empty, so the cards appear spaced apart.
 * paintChip draws every chip and returns its width, so the next piece of the band can be placed
 * beside it.
 */
#include "ui/screens/orders/order_card_delegate.h"

#include "core/order/order_status.h"
#include "ui/screens/orders/order_display.h"
#include "ui/screens/orders/order_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace plivan {

// The chip is as wide as the text advance plus 16 px of padding. When rightAligned, its right edge
// lands on rect.right(): a rect spanning 0..299 with a 60 px chip starts at 240. Pen, brush and
// font stay changed after the call.
int paintChip(QPainter* painter, const QRect& rect, const QString& text, const QColor& color,
              bool rightAligned, const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(text) + 16;
  const QRect chip = rightAligned ? QRect(rect.right() - width + 1, rect.top(), width, rect.height())
                                  : QRect(rect.left(), rect.top(), width, rect.height());
  QColor tint = color;
  // An alpha of 28 out of 255 gives a faint fill, while the text keeps the full colour.
  tint.setAlpha(28);
  painter->setPen(Qt::NoPen);
  painter->setBrush(tint);
  painter->drawRoundedRect(chip, 6, 6);
  painter->setPen(color);
  painter->setFont(font);
  painter->drawText(chip, Qt::AlignCenter, text);
  return width;
}

OrderCardDelegate::OrderCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      person_(PlivanIcon::pixmap(QStringLiteral("hesap"), 14, AppTheme::textMuted())),
      calendar_(PlivanIcon::pixmap(QStringLiteral("saat"), 14, AppTheme::textMuted())) {}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kCardHeight + kSpacing};
}

void OrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto* model = qobject_cast<const OrderListModel*>(index.model());
  // Only rows from an OrderListModel are drawn; with any other model the row stays blank.
  if (!model) return;
  const OrderEntity& order = model->orderAt(index.row());
  // The save/restore pair keeps the pen, brush, font and antialiasing set here from leaking into
  // later rows.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = option.rect.adjusted(1, 1, -1, -kSpacing);
  const bool focused = option.state & QStyle::State_HasFocus;
  const bool hovered = option.state & QStyle::State_MouseOver;
  painter->setPen(QPen(focused ? AppTheme::primary() : AppTheme::border(), focused ? 2 : 1));
  painter->setBrush(hovered ? QColor(0xFA, 0xFB, 0xFC) : AppTheme::surface());
  painter->drawRoundedRect(card, 10, 10);

  // For a 134 px row the card is 123 px and inner is 99 px. Since QRect::bottom is top+height-1,
  // row1 ends at top+23, row2 starts at top+33, the divider sits at top+62 and row3 ends at
  // top+95.
  const QRect inner = card.adjusted(14, 12, -14, -12);
  const QFont chipFont = AppTheme::bodyFont(12, QFont::DemiBold);
  // Row 1: number, title, status.
  const QRect row1(inner.left(), inner.top(), inner.width(), 24);
  const int numberWidth = paintChip(painter, row1, order.orderNumber, AppTheme::primary(), false,
                                    AppTheme::monoFont(12, QFont::Medium));
  const QColor statusColor = order_display::statusColor(order.status);
  const QString statusLabel = OrderStatus::getLabel(order.status);
  const int statusWidth = paintChip(painter, row1, statusLabel, statusColor, true, chipFont);
  // The title takes what both chips leave, with a 10 px gap on each side. An inner width of 500
  // with chips of 80 and 70 gives a 330 px title at left+90, elided if longer.
  const QRect titleRect(row1.left() + numberWidth + 10, row1.top(),
                        row1.width() - numberWidth - statusWidth - 20, row1.height());
  painter->setFont(AppTheme::bodyFont(15, QFont::DemiBold));
  painter->setPen(AppTheme::text());
  painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                    painter->fontMetrics().elidedText(order.title, Qt::ElideRight, titleRect.width()));

  // Row 2: customer, dates, archive badge.
  const QRect row2(inner.left(), row1.bottom() + 10, inner.width(), 20);
  painter->setFont(AppTheme::bodyFont(13));
  int x = row2.left();
  // The icon is drawn 3 px down to centre 14 px in the 20 px band. x then advances by 18 for the
  // icon and by the text width plus 16, laying items out left to right.
  const auto iconText = [&](const QPixmap& icon, const QString& text) {
    if (!icon.isNull()) {
      painter->drawPixmap(x, row2.top() + 3, icon);
      x += 18;
    }
    painter->setPen(AppTheme::textMuted());
    const int width = painter->fontMetrics().horizontalAdvance(text);
    painter->drawText(QRect(x, row2.top(), width + 2, row2.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += width + 16;
  };
  const QString customer = order.customerName.value_or(QString());
  iconText(person_, customer.isEmpty() ? QStringLiteral("Müşterisiz (Serbest)") : customer);
  iconText(calendar_, order_display::date(order.orderDate));
  // An empty pixmap skips the icon, so the delivery date shows as text alone and only when it is
  // set.
  if (order.deliveryDate) iconText({}, QStringLiteral("Teslim: ") + order_display::date(*order.deliveryDate));
  if (order.isArchived) {
    paintChip(painter, QRect(x, row2.top(), 200, row2.height()), QStringLiteral("Arşivde"),
              QColor(0x5B, 0x65, 0x72), false, chipFont);
  }

  // Divider, then payment, remaining and total.
  const int dividerY = row2.bottom() + 10;
  painter->setPen(AppTheme::border());
  painter->drawLine(inner.left(), dividerY, inner.right(), dividerY);
  const QRect row3(inner.left(), dividerY + 10, inner.width(), 24);
  const int paymentWidth = paintChip(painter, row3, order_display::paymentLabel(order.paymentStatus),
                                     order_display::paymentColor(order.paymentStatus), false, chipFont);
  // The remaining amount shows only when the order is partly paid: something paid and something
  // still owed.
  if (order.remainingPayment() > 0 && order.paidAmount > 0) {
    painter->setFont(AppTheme::bodyFont(13));
    painter->setPen(AppTheme::warning());
    painter->drawText(row3.adjusted(paymentWidth + 12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      QStringLiteral("Kalan: ") + order_display::money(order.remainingPayment()));
  }
  painter->setFont(AppTheme::titleFont(16, QFont::Bold));
  painter->setPen(AppTheme::text());
  painter->drawText(row3, Qt::AlignVCenter | Qt::AlignRight, order_display::money(order.totalPrice));
  painter->restore();
}

}  // namespace plivan
