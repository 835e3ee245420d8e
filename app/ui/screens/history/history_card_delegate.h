#pragma once

#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

#include <array>

class QListView;

namespace plivan {

struct HistoryJobSummary;

// Paints one saved job as a card: one row when the card is at least 600 pixels wide, stacked
// otherwise, with the three icon actions "Siparişe Ekle", "Teklif PDF" and "Sil". A press on an
// action is reported instead of opening the job.
class HistoryCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum class Action { addToOrder, proposal, remove };
  static constexpr int kWideMinWidth = 600;
  static constexpr int kWideHeight = 84;
  static constexpr int kNarrowHeight = 176;
  static constexpr int kGap = 8;
  static constexpr int kButtonSize = 34;

  explicit HistoryCardDelegate(QListView* view);

  // Whether cards of this width use the one-row form.
  static bool isWide(int cardWidth) { return cardWidth >= kWideMinWidth; }
  // Where an action's button sits inside the item rectangle of a row.
  static QRect buttonRect(const QRect& itemRect, Action action);
  static QRect cardRect(const QRect& itemRect) { return itemRect.adjusted(0, kGap / 2, 0, -kGap / 2); }
  static QString actionText(Action action);
  static QString actionIcon(Action action);
  static constexpr std::array<Action, 3> kActions{Action::addToOrder, Action::proposal, Action::remove};

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 signals:
  void actionRequested(plivan::HistoryCardDelegate::Action action, const QModelIndex& index);
  // A click on the card outside its buttons.
  void openRequested(const QModelIndex& index);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  void paintWide(QPainter* painter, const QRect& card, const HistoryJobSummary& job) const;
  void paintNarrow(QPainter* painter, const QRect& card, const HistoryJobSummary& job) const;
  // Draws the name and the two tags from `left` on the baseline row `top`; the x after them.
  int paintNameAndTags(QPainter* painter, const QRect& row, const HistoryJobSummary& job) const;
  void paintButtons(QPainter* painter, const QRect& itemRect, bool hovered, const QPoint& mouse) const;

  // The icons drawn on every card, made once: reading an SVG per card per paint would cost a frame.
  const QPixmap& icon(const QString& name, int size, const QColor& color) const;

  QListView* view_;
  mutable QHash<QString, QPixmap> icons_;
};

}  // namespace plivan
