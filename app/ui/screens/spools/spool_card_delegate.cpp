/*
 * Paints each spool of a list as a rounded card and turns a left click on its three-dot button
 * into a menuRequested signal carrying a global position. All geometry comes from the item rect:
 * cardRect insets it by the margin, and the static menuButtonRect and fillBarRect derive fixed
 * offsets from that card, so paint and editorEvent agree on where the button is. Text, colours and
 * percentages come from the SpoolListModel roles of the index. The filament icon pixmap is cached
 * in mutable members and rebuilt when the device pixel ratio changes.
 */
#include "ui/screens/spools/spool_card_delegate.h"

#include "ui/screens/spools/spool_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace plivan {

namespace {

constexpr int kPadding = 16;
constexpr int kIconSize = 22;
constexpr int kMenuSize = 28;
constexpr int kBarHeight = 8;
// The remaining line sits 50 px below the padded top, and the fill bar 26 px below that.
constexpr int kRemainingOffset = 50;

// Insets every side by kMargin, so neighbouring cards have 2 * 6 = 12 px between them.
QRect cardRect(const QRect& itemRect) {
  return itemRect.adjusted(SpoolCardDelegate::kMargin, SpoolCardDelegate::kMargin,
                           -SpoolCardDelegate::kMargin, -SpoolCardDelegate::kMargin);
}

// Archived and finished spools get fixed colours whatever their stock; for any other status, low
// stock alone turns the badge to the warning colour.
QColor badgeColor(int status, bool low) {
  if (status == static_cast<int>(SpoolStatus::archived)) return AppTheme::textMuted();
  if (status == static_cast<int>(SpoolStatus::finished)) return QColor(0x3E, 0x4C, 0x59);
  return low ? AppTheme::warning() : AppTheme::textMuted();
}

}  // namespace

SpoolCardDelegate::SpoolCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize SpoolCardDelegate::sizeHint(const QStyleOptionViewItem& /*option*/,
                                  const QModelIndex& /*index*/) const {
  // Every card takes the same size: the configured width and the fixed height, whatever the index.
  return {cardWidth_, kCardHeight};
}

// For an item at x 0 and y 0 with width 360, the card spans x 6 to 353, so the button is a 28 px
// square at (353 - 16 + 6 - 28, 6 + 16 - 4) = (315, 18). It reaches 6 px into the right padding
// and 4 px above the top padding.
QRect SpoolCardDelegate::menuButtonRect(const QRect& itemRect) {
  const QRect card = cardRect(itemRect);
  return {card.right() - kPadding + 6 - kMenuSize, card.top() + kPadding - 4, kMenuSize, kMenuSize};
}

// With the item at y 0, the card's top is 6, the padded top is 22 and the bar's top is 22 + 50 +
// 26 = 98. A 360 px item gives a bar 316 px wide and 8 px high.
QRectF SpoolCardDelegate::fillBarRect(const QRect& itemRect) {
  const QRect inner = cardRect(itemRect).adjusted(kPadding, kPadding, -kPadding, -kPadding);
  return {static_cast<qreal>(inner.left()), static_cast<qreal>(inner.top() + kRemainingOffset + 26),
          static_cast<qreal>(inner.width()), static_cast<qreal>(kBarHeight)};
}

void SpoolCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(option.rect);
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const bool focused = option.state.testFlag(QStyle::State_HasFocus);

  QPainterPath panel;
  // The half-pixel inset puts the 1 px stroke on pixel centres so the border stays sharp.
  panel.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter->fillPath(panel, AppTheme::surface());
  // Focus alone gives a 1 px primary border; only selection widens it to 2 px.
  painter->setPen(QPen(selected || focused ? AppTheme::primary() : AppTheme::border(), selected ? 2 : 1));
  painter->drawPath(panel);

  const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  // Falls back to a ratio of 1 when the painter has no device.
  const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
  // paint is const, so the cache fields are mutable; the pixmap is rebuilt only when it is missing
  // or the screen's pixel ratio has changed since it was made.
  if (filamentIcon_.isNull() || iconRatio_ != ratio) {
    filamentIcon_ = PlivanIcon::pixmap(QStringLiteral("filament"), kIconSize, AppTheme::primary(), ratio);
    iconRatio_ = ratio;
  }
  if (!filamentIcon_.isNull()) painter->drawPixmap(inner.left(), inner.top() + 2, filamentIcon_);

  // Menu button: three dots.
  const QRect menu = menuButtonRect(option.rect);
  painter->setPen(Qt::NoPen);
  painter->setBrush(AppTheme::textMuted());
  // Three dots of radius 2 spaced 6 px apart vertically around the button's centre.
  for (int dot = -1; dot <= 1; ++dot) {
    painter->drawEllipse(QPointF(menu.center().x() + 0.5, menu.center().y() + 0.5 + dot * 6), 2, 2);
  }

  // Badge left of the menu button.
  int textRight = menu.left() - 8;
  const QString badge = index.data(SpoolListModel::badgeRole).toString();
  if (!badge.isEmpty()) {
    const QColor color = badgeColor(index.data(SpoolListModel::statusRole).toInt(),
                                    index.data(SpoolListModel::lowStockRole).toBool());
    const QFont font = AppTheme::bodyFont(12, QFont::DemiBold);
    painter->setFont(font);
    // Text width plus 8 px padding on each side; a height of 22 with corner radius 11 makes the
    // ends fully round.
    const int width = QFontMetrics(font).horizontalAdvance(badge) + 16;
    const QRect pill(textRight - width, inner.top() + 1, width, 22);
    QColor fill = color;
    fill.setAlpha(28);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, 11, 11);
    painter->setPen(color);
    painter->drawText(pill, Qt::AlignCenter, badge);
    textRight = pill.left() - 8;
  }

  const int textLeft = inner.left() + kIconSize + 10;
  // Clamped to zero so a wide badge cannot give elidedText a negative width.
  const int textWidth = std::max(0, textRight - textLeft);
  const QFont nameFont = AppTheme::bodyFont(15, QFont::Bold);
  painter->setFont(nameFont);
  painter->setPen(AppTheme::text());
  const QString name =
      QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
  painter->drawText(QRect(textLeft, inner.top(), textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
  const QFont smallFont = AppTheme::bodyFont(13);
  painter->setFont(smallFont);
  painter->setPen(AppTheme::textMuted());
  const QString material = QFontMetrics(smallFont).elidedText(
      index.data(SpoolListModel::materialLineRole).toString(), Qt::ElideRight, inner.right() - textLeft);
  painter->drawText(QRect(textLeft, inner.top() + 22, inner.right() - textLeft, 18),
                    Qt::AlignLeft | Qt::AlignVCenter, material);

  // Remaining line and percentage.
  const QColor fillColor = index.data(SpoolListModel::fillColorRole).value<QColor>();
  const int remainingTop = inner.top() + kRemainingOffset;
  painter->setPen(AppTheme::text());
  painter->setFont(AppTheme::bodyFont(13, QFont::DemiBold));
  painter->drawText(QRect(inner.left(), remainingTop, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(SpoolListModel::remainingLineRole).toString());
  painter->setPen(fillColor);
  painter->setFont(AppTheme::bodyFont(13, QFont::Bold));
  // Drawn in the same box as the remaining line but aligned right, in the fill colour.
  painter->drawText(QRect(inner.left(), remainingTop, inner.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                    index.data(SpoolListModel::percentTextRole).toString());

  // Fill bar.
  const QRectF bar = fillBarRect(option.rect);
  painter->setPen(Qt::NoPen);
  painter->setBrush(AppTheme::disabledFill());
  painter->drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
  const double percent = index.data(SpoolListModel::fillPercentRole).toDouble();
  // The empty track is always drawn; the coloured part only when the percentage is above zero. Its
  // width never goes below the bar height, so on a 316 px bar 1 % (3.16 px) still shows as an 8 px
  // round dot.
  if (percent > 0) {
    QRectF filled = bar;
    filled.setWidth(std::max(bar.height(), bar.width() * percent / 100.0));
    painter->setBrush(fillColor);
    painter->drawRoundedRect(filled, kBarHeight / 2.0, kBarHeight / 2.0);
  }

  // Price line.
  const QString perKg = index.data(SpoolListModel::pricePerKgRole).toString();
  // The price line only appears when the model gives a per-kilogram price; the purchase text goes
  // on the right of the same line.
  if (!perKg.isEmpty()) {
    const QRect line(inner.left(), static_cast<int>(bar.bottom()) + 12, inner.width(), 18);
    painter->setFont(AppTheme::bodyFont(12, QFont::DemiBold));
    painter->setPen(AppTheme::text());
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, perKg);
    painter->setFont(AppTheme::bodyFont(12));
    painter->setPen(AppTheme::textMuted());
    painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(SpoolListModel::purchaseRole).toString());
  }
  painter->restore();
}

bool SpoolCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Only a left-button release inside the menu button is handled here; every other event goes to
  // the base class.
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect menu = menuButtonRect(option.rect);
    if (mouse->button() == Qt::LeftButton && menu.contains(mouse->position().toPoint())) {
      // When the card sits in an item view, the corner is mapped from the viewport to global
      // coordinates; otherwise the local point is sent unchanged.
      const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
      const QPoint corner = menu.bottomLeft();
      emit menuRequested(index, view != nullptr ? view->viewport()->mapToGlobal(corner) : corner);
      // Returning true consumes the release, so the base class does not handle this click.
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace plivan
