/*
 * Paints each profile card row by hand from a ProfileCardModel and draws nothing for any other
 * model. Static geometry helpers expose where the edit and delete buttons sit, so the list can lay
 * real buttons over the painted icons. cardRect insets the row, deleteRect sits against the
 * panel's right padding, and editRect lies one button width plus 4 px to its left. paint derives
 * the figure column and the text column from those same rects. Every row has the fixed height
 * kRowHeight.
 */
#include "ui/screens/profiles/profile_card_delegate.h"

#include "ui/screens/profiles/profile_card_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace plivan {

namespace {
constexpr int kGap = 6;
constexpr int kPadding = 16;
constexpr int kIconBox = 40;
}  // namespace

QRect ProfileCardDelegate::cardRect(const QRect& row) {
  // Trims 2 px on each side and half the gap at top and bottom, so neighbouring cards are 6 px
  // apart; an 88 px row gives an 82 px panel.
  return row.adjusted(2, kGap / 2, -2, -kGap / 2);
}

QRect ProfileCardDelegate::deleteRect(const QRect& row) {
  const QRect card = cardRect(row);
  // The +1 offsets QRect::right(), which is left + width - 1. Example: for a row at y 0..87 the
  // panel spans y 3..84, its center y is 43, so the button top is 43 - 18 = 25.
  return {card.right() - kPadding - kButtonSize + 1, card.center().y() - kButtonSize / 2, kButtonSize,
          kButtonSize};
}

QRect ProfileCardDelegate::editRect(const QRect& row) {
  // The edit button sits 4 px to the left of the delete button.
  return deleteRect(row).translated(-kButtonSize - 4, 0);
}

QSize ProfileCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The height is fixed whatever the card holds; the width follows the view.
  return {option.rect.width(), kRowHeight};
}

void ProfileCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto* model = qobject_cast<const ProfileCardModel*>(index.model());
  if (model == nullptr) return;
  const ProfileCard& card = model->card(index.row());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);

  const QRect panel = cardRect(option.rect);
  // Focus and selection both count as current, and a current card gets a 2 px primary-coloured
  // border instead of a 1 px border.
  const bool current =
      option.state.testFlag(QStyle::State_HasFocus) || option.state.testFlag(QStyle::State_Selected);
  QPainterPath path;
  // The half-pixel inset keeps the stroke inside the panel, so antialiasing does not blur or clip
  // its outer edge.
  path.addRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter->fillPath(path, AppTheme::surface());
  painter->setPen(QPen(current ? AppTheme::primary() : AppTheme::border(), current ? 2 : 1));
  painter->drawPath(path);

  const QColor accent = card.warning ? AppTheme::warning() : AppTheme::primary();
  const QRect iconBox(panel.left() + kPadding, panel.center().y() - kIconBox / 2, kIconBox, kIconBox);
  QPainterPath iconPath;
  iconPath.addRoundedRect(iconBox, 10, 10);
  // Warning cards get a fixed pale fill behind the icon instead of the theme's soft primary.
  painter->fillPath(iconPath, card.warning ? QColor(0xFE, 0xF3, 0xC7) : AppTheme::primarySoft());
  // Icons are rendered at the device pixel ratio so they stay sharp on high-DPI screens; 1.0 is
  // used when the painter has no device.
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  painter->drawPixmap(iconBox.adjusted(10, 10, -10, -10), PlivanIcon::pixmap(card.icon, 20, accent, ratio));

  // The figure column is as wide as its widest line, so the texts on the left keep the rest.
  const QFont smallFont = AppTheme::bodyFont(11);
  const QFont figureFont = AppTheme::titleFont(16, QFont::Bold);
  const QFontMetrics smallMetrics(smallFont);
  // The 4 px added is slack for right-aligned text. Example: line widths 70, 60 and 90 give a 94
  // px column.
  const int figureWidth = std::max({QFontMetrics(figureFont).horizontalAdvance(card.figure),
                                    smallMetrics.horizontalAdvance(card.figureCaption),
                                    smallMetrics.horizontalAdvance(card.figureNote)}) +
                          4;
  // The figure column ends 8 px left of the edit button, so the painted figure never runs under
  // the buttons.
  const int buttonsLeft = editRect(option.rect).left() - 8;
  const int figureLeft = buttonsLeft - figureWidth;
  const int textLeft = iconBox.right() + 14;
  // The text runs from 14 px right of the icon to 12 px before the figure column. It is never
  // narrower than 40 px, so a very wide figure can overlap the text rather than squeezing it to
  // nothing.
  const QRect textRect(textLeft, panel.top() + 14, std::max(40, figureLeft - textLeft - 12),
                       panel.height() - 28);

  QFont titleFont = AppTheme::bodyFont(15, QFont::DemiBold);
  painter->setFont(titleFont);
  painter->setPen(AppTheme::text());
  const QFontMetrics titleMetrics(titleFont);
  // The title takes the upper half of the text area and is elided with an ellipsis when it does
  // not fit.
  painter->drawText(QRect(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(card.title, Qt::ElideRight, textRect.width()));
  QFont lineFont = AppTheme::bodyFont(13, card.warning ? QFont::Bold : QFont::Normal);
  painter->setFont(lineFont);
  painter->setPen(card.warning ? AppTheme::error() : AppTheme::textMuted());
  // The subtitle takes the lower half; a warning makes it bold and error-coloured.
  painter->drawText(QRect(textRect.left(), textRect.center().y(), textRect.width(), textRect.height() / 2),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(lineFont).elidedText(card.subtitle, Qt::ElideRight, textRect.width()));

  const QRect figureRect(figureLeft, panel.top() + 10, figureWidth, panel.height() - 20);
  const int figureHeight = QFontMetrics(figureFont).height();
  // The figure line is vertically centred in its column. The caption fills the space above it and
  // the note the space below, both right-aligned to hug the figure.
  QRect figureLine(figureRect.left(), figureRect.center().y() - figureHeight / 2, figureRect.width(),
                   figureHeight);
  painter->setFont(figureFont);
  painter->setPen(AppTheme::primary());
  painter->drawText(figureLine, Qt::AlignRight | Qt::AlignVCenter, card.figure);
  painter->setFont(smallFont);
  painter->setPen(AppTheme::textMuted());
  // An empty caption or note draws nothing and leaves the space blank.
  if (!card.figureCaption.isEmpty()) {
    painter->drawText(
        QRect(figureRect.left(), figureRect.top(), figureRect.width(), figureLine.top() - figureRect.top()),
        Qt::AlignRight | Qt::AlignBottom, card.figureCaption);
  }
  if (!card.figureNote.isEmpty()) {
    painter->drawText(QRect(figureRect.left(), figureLine.bottom(), figureRect.width(),
                            figureRect.bottom() - figureLine.bottom()),
                      Qt::AlignRight | Qt::AlignTop, card.figureNote);
  }

  // Each 36 px button rect inset by 9 px gives the 18 px icon, centred where the real button will
  // cover it.
  painter->drawPixmap(editRect(option.rect).adjusted(9, 9, -9, -9),
                      PlivanIcon::pixmap(QStringLiteral("duzenle"), 18, AppTheme::textMuted(), ratio));
  painter->drawPixmap(deleteRect(option.rect).adjusted(9, 9, -9, -9),
                      PlivanIcon::pixmap(QStringLiteral("sil"), 18, AppTheme::error(), ratio));
  // Restoring the painter hands its pen, font and render hints back unchanged to the view and the
  // next row.
  painter->restore();
}

}  // namespace plivan
