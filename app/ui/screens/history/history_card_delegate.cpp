/*
 * Paints each history job as a rounded card and handles its three action buttons by hand. Card
 * height and layout switch between a wide and a narrow form depending on the view's width.
 * buttonRect gives the same button rectangles to painting, clicks and tooltips, so hits line up
 * with what is drawn. A click on a button emits actionRequested, a click elsewhere in the card
 * emits openRequested, and rendered icons are cached by name, size and colour.
 */
#include "ui/screens/history/history_card_delegate.h"

#include "ui/screens/history/history_job_model.h"
#include "ui/screens/history/history_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace plivan {

namespace {

constexpr int kPadding = 14;
constexpr int kButtonGap = 6;
constexpr int kTagHeight = 20;

// A model other than HistoryJobModel, or a row it has no summary for, gives null, and the card is
// then drawn empty without buttons.
const HistoryJobSummary* summaryOf(const QModelIndex& index) {
  const auto* model = qobject_cast<const HistoryJobModel*>(index.model());
  return model != nullptr ? model->summaryAt(index.row()) : nullptr;
}

// The enum value is the button's slot from the left, so the declaration order of the actions is
// their on-screen order.
int actionPosition(HistoryCardDelegate::Action action) {
  return static_cast<int>(action);
}

QColor actionColor(HistoryCardDelegate::Action action) {
  return action == HistoryCardDelegate::Action::remove ? AppTheme::error() : AppTheme::text();
}

// A small rounded tag with an optional icon; the x after it.
int paintTag(QPainter* painter, int x, int centerY, const QString& text, const QPixmap& icon, int maxRight) {
  const QFont font = AppTheme::bodyFont(12);
  const QFontMetrics metrics(font);
  const int iconWidth = icon.isNull() ? 0 : 16;
  // Each tag takes 8 px of padding on both sides plus 16 px for an icon. For example, x = 100 and
  // maxRight = 300 without an icon leave 184 px for the text. With under 24 px the tag is skipped
  // and x is returned unchanged.
  const int available = maxRight - x - 16 - iconWidth;
  if (available < 24) return x;
  const QString shown = metrics.elidedText(text, Qt::ElideRight, available);
  const int width = metrics.horizontalAdvance(shown) + 16 + iconWidth;
  const QRect tag(x, centerY - kTagHeight / 2, width, kTagHeight);
  painter->setPen(Qt::NoPen);
  painter->setBrush(AppTheme::background());
  painter->drawRoundedRect(tag, 6, 6);
  int textX = tag.left() + 8;
  if (!icon.isNull()) {
    painter->drawPixmap(textX, tag.top() + 3, icon);
    textX += iconWidth;
  }
  painter->setFont(font);
  painter->setPen(AppTheme::textMuted());
  painter->drawText(QRect(textX, tag.top(), width, tag.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
  // The next tag starts 6 px after this one.
  return tag.right() + 6;
}

}  // namespace

HistoryCardDelegate::HistoryCardDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

// Pixmaps are rendered once per name, size and colour and kept in icons_ for later paints.
const QPixmap& HistoryCardDelegate::icon(const QString& name, int size, const QColor& color) const {
  const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') + color.name();
  auto it = icons_.find(key);
  if (it == icons_.end()) it = icons_.insert(key, PlivanIcon::pixmap(name, size, color));
  return *it;
}

QString HistoryCardDelegate::actionText(Action action) {
  switch (action) {
    case Action::addToOrder:
      return QStringLiteral("Siparişe Ekle");
    case Action::proposal:
      return QStringLiteral("Teklif PDF");
    case Action::remove:
      return QStringLiteral("Sil");
  }
  // Reached only for a value outside the three actions.
  return {};
}

QString HistoryCardDelegate::actionIcon(Action action) {
  switch (action) {
    case Action::addToOrder:
      return QStringLiteral("kargo");
    case Action::proposal:
      return QStringLiteral("teklif-pdf");
    case Action::remove:
      return QStringLiteral("sil");
  }
  return {};
}

QRect HistoryCardDelegate::buttonRect(const QRect& itemRect, Action action) {
  const QRect card = cardRect(itemRect);
  const int step = kButtonSize + kButtonGap;
  // Wide cards put the buttons in one row at the right, vertically centred. The first one starts
  // so that three buttons and two gaps end kPadding inside the card's right edge, with the + 1
  // making up for QRect::right() being one pixel left of left + width. Narrow cards put the row at
  // the left, 50 px below the top padding, between the tags and the detail line.
  if (isWide(card.width())) {
    const int first = card.right() - kPadding - 3 * kButtonSize - 2 * kButtonGap + 1;
    return {first + actionPosition(action) * step, card.center().y() - kButtonSize / 2, kButtonSize,
            kButtonSize};
  }
  return {card.left() + kPadding + actionPosition(action) * step, card.top() + kPadding + 50, kButtonSize,
          kButtonSize};
}

QSize HistoryCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  Q_UNUSED(index);
  // The viewport width decides wide or narrow, so every row switches together. The index is
  // ignored because all rows of one form share a height.
  const int width = view_ != nullptr ? view_->viewport()->width() : option.rect.width();
  return {width, isWide(width) ? kWideHeight : kNarrowHeight};
}

void HistoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QRect card = cardRect(option.rect);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Selection is drawn like focus, with a 2 px primary border.
  const bool focused =
      option.state.testFlag(QStyle::State_HasFocus) || option.state.testFlag(QStyle::State_Selected);
  const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
  painter->setPen(QPen(focused ? AppTheme::primary() : AppTheme::border(), focused ? 2 : 1));
  painter->setBrush(hovered ? QColor(0xFA, 0xFB, 0xFC) : AppTheme::surface());
  // The half-pixel inset keeps the 1 px border on whole pixels with antialiasing on.
  painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  if (const HistoryJobSummary* job = summaryOf(index)) {
    if (isWide(card.width())) {
      paintWide(painter, card, *job);
    } else {
      paintNarrow(painter, card, *job);
    }
    // The option only says the whole item is hovered, so the cursor position is mapped into the
    // viewport to light only the button under it. Without a view the point falls outside every
    // button.
    const QPoint mouse = view_ != nullptr ? view_->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    paintButtons(painter, option.rect, hovered, mouse);
  }
  painter->restore();
}

int HistoryCardDelegate::paintNameAndTags(QPainter* painter, const QRect& row,
                                          const HistoryJobSummary& job) const {
  const QFont nameFont = AppTheme::titleFont(15, QFont::Bold);
  const QFontMetrics metrics(nameFont);
  // The name gets three fifths of the row, at least 40 px, and the tags follow 10 px after its
  // drawn width. Tags that no longer fit are dropped by paintTag.
  const int nameRoom = std::max(40, row.width() * 3 / 5);
  const QString name = metrics.elidedText(job.jobName, Qt::ElideRight, nameRoom);
  painter->setFont(nameFont);
  painter->setPen(AppTheme::text());
  painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, name);
  int x = row.left() + metrics.horizontalAdvance(name) + 10;
  const int centerY = row.center().y();
  if (!job.customerName.isEmpty())
    x = paintTag(painter, x, centerY, job.customerName, QPixmap(), row.right());
  if (!job.sourceFileName.isEmpty()) {
    x = paintTag(painter, x, centerY, job.sourceFileName,
                 icon(QStringLiteral("ice-aktar"), 14, AppTheme::textMuted()), row.right());
  }
  return x;
}

void HistoryCardDelegate::paintWide(QPainter* painter, const QRect& card,
                                    const HistoryJobSummary& job) const {
  const int buttonsLeft = card.right() - kPadding - 3 * kButtonSize - 2 * kButtonGap;
  const int priceWidth = 190;
  const QRect price(buttonsLeft - 16 - priceWidth, card.top() + kPadding, priceWidth,
                    card.height() - 2 * kPadding);
  const QRect left(card.left() + kPadding, card.top() + kPadding, price.left() - card.left() - kPadding - 12,
                   card.height() - 2 * kPadding);

  paintNameAndTags(painter, QRect(left.left(), left.top(), left.width(), 24), job);
  painter->setFont(AppTheme::bodyFont(13));
  painter->setPen(AppTheme::textMuted());
  const QFontMetrics lineMetrics(painter->font());
  painter->drawText(QRect(left.left(), left.top() + 28, left.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                    lineMetrics.elidedText(HistoryTexts::detailLine(job), Qt::ElideRight, left.width()));

  painter->setFont(AppTheme::titleFont(17, QFont::Bold));
  painter->setPen(AppTheme::text());
  painter->drawText(QRect(price.left(), price.top(), price.width(), 24), Qt::AlignRight | Qt::AlignVCenter,
                    HistoryTexts::price(job.sellingPriceGross));
  painter->setFont(AppTheme::bodyFont(12, QFont::DemiBold));
  painter->setPen(AppTheme::success());
  painter->drawText(QRect(price.left(), price.top() + 28, price.width(), 20),
                    Qt::AlignRight | Qt::AlignVCenter,
                    HistoryTexts::profitWide(job.netProfit, job.profitMarginPercent));
}

void HistoryCardDelegate::paintNarrow(QPainter* painter, const QRect& card,
                                      const HistoryJobSummary& job) const {
  const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const QFont nameFont = AppTheme::titleFont(15, QFont::Bold);
  painter->setFont(nameFont);
  painter->setPen(AppTheme::text());
  painter->drawText(QRect(inner.left(), inner.top(), inner.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(job.jobName, Qt::ElideRight, inner.width()));
  int x = inner.left();
  // Tags are centred on the row below the 22 px name, at inner top + 36.
  const int tagsY = inner.top() + 24 + kTagHeight / 2 + 2;
  if (!job.customerName.isEmpty())
    x = paintTag(painter, x, tagsY, job.customerName, QPixmap(), inner.right());
  if (!job.sourceFileName.isEmpty()) {
    paintTag(painter, x, tagsY, job.sourceFileName,
             icon(QStringLiteral("ice-aktar"), 14, AppTheme::textMuted()), inner.right());
  }
  painter->setFont(AppTheme::bodyFont(13));
  painter->setPen(AppTheme::textMuted());
  const QFontMetrics lineMetrics(painter->font());
  // The detail line at 90 px and the price row at 114 px leave room above for the button row that
  // buttonRect places at 50 px.
  painter->drawText(QRect(inner.left(), inner.top() + 90, inner.width(), 20),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    lineMetrics.elidedText(HistoryTexts::detailLine(job), Qt::ElideRight, inner.width()));
  const QRect priceRow(inner.left(), inner.top() + 114, inner.width(), 24);
  painter->setFont(AppTheme::titleFont(16, QFont::Bold));
  painter->setPen(AppTheme::text());
  const QString price = HistoryTexts::price(job.sellingPriceGross);
  painter->drawText(priceRow, Qt::AlignLeft | Qt::AlignVCenter, price);
  // The profit text starts 10 px after the price's measured width on the same row.
  const int priceWidth = QFontMetrics(painter->font()).horizontalAdvance(price);
  painter->setFont(AppTheme::bodyFont(12, QFont::DemiBold));
  painter->setPen(AppTheme::success());
  painter->drawText(priceRow.adjusted(priceWidth + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    HistoryTexts::profitNarrow(job.netProfit, job.profitMarginPercent));
}

void HistoryCardDelegate::paintButtons(QPainter* painter, const QRect& itemRect, bool hovered,
                                       const QPoint& mouse) const {
  // Each button gets a 1 px rounded border, reddish for remove, and a different fill only under
  // the cursor. The 18 px icon is centred one pixel right and down.
  for (const Action action : kActions) {
    const QRect button = buttonRect(itemRect, action);
    const bool under = hovered && button.contains(mouse);
    painter->setPen(QPen(action == Action::remove ? QColor(0xF5, 0xC2, 0xC2) : AppTheme::border(), 1));
    painter->setBrush(under ? AppTheme::background() : AppTheme::surface());
    painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int iconSize = 18;
    painter->drawPixmap(button.center().x() - iconSize / 2 + 1, button.center().y() - iconSize / 2 + 1,
                        icon(actionIcon(action), iconSize, actionColor(action)));
  }
}

bool HistoryCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress ||
      event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (const Action action : kActions) {
      if (!buttonRect(option.rect, action).contains(mouse->position().toPoint())) continue;
      // The press and a double click are taken too, so the card under the button does not open.
      if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        emit actionRequested(action, index);
      }
      return true;
    }
    // The view reports its own clicked() for button presses too, so the card opens from here.
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
        cardRect(option.rect).contains(mouse->position().toPoint())) {
      emit openRequested(index);
    }
  }
  // Events not taken above, including the card release after openRequested, still go to the base
  // delegate.
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool HistoryCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip) {
    for (const Action action : kActions) {
      // Over a button the tooltip is the action's text. Anywhere else the base delegate decides.
      if (buttonRect(option.rect, action).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), actionText(action), view);
        return true;
      }
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace plivan
