/*
 * Shows a spool's stock movements in a dialog, newest first. The model keeps the vector oldest
 * first and reverses row indices on read, exposing label, amount, colour, note, time and sign
 * through custom roles. The delegate paints each row at a fixed height from those roles: a tinted
 * circle with the sign, label and amount on the top line, and note and time below. The dialog
 * shows either the list or an empty-state label, and keeps a close cross in its top right corner
 * by moving it on every resize.
 */
#include "ui/screens/spools/movement_history_dialog.h"

#include "ui/screens/spools/spool_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_icon.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace plivan {

namespace {

// Zero-pads each part to a fixed width, so month 3 and minute 5 become "03" and "05", and the year
// always takes four digits.
QString timeText(const LocalDateTime& time) {
  return QStringLiteral("%1-%2-%3 %4:%5")
      .arg(time.year(), 4, 10, QLatin1Char('0'))
      .arg(time.month(), 2, 10, QLatin1Char('0'))
      .arg(time.day(), 2, 10, QLatin1Char('0'))
      .arg(time.hour(), 2, 10, QLatin1Char('0'))
      .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

MovementListModel::MovementListModel(std::vector<StockMovementEntity> oldestFirst, QObject* parent)
    : QAbstractListModel(parent), movements_(std::move(oldestFirst)) {}

// A flat list: any valid parent has no children, and the top level has one row per movement.
int MovementListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(movements_.size());
}

QVariant MovementListModel::data(const QModelIndex& index, int role) const {
  // Out-of-range or invalid indexes give an empty QVariant instead of reading past the vector.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  // Reverses the order: with three movements, row 0 reads movements_[2], the newest, and row 2
  // reads movements_[0].
  const StockMovementEntity& movement = movements_[movements_.size() - 1 - static_cast<size_t>(index.row())];
  namespace t = spool_texts;
  switch (role) {
    case Qt::DisplayRole:
    // The default display role and labelRole return the same movement label.
    case labelRole:
      return t::movementLabel(movement.type);
    // Screen readers get a single sentence: label, amount, the note when there is one, and the
    // time, joined by commas.
    case Qt::AccessibleTextRole: {
      QStringList parts{t::movementLabel(movement.type), t::movementAmount(movement.grams)};
      if (movement.notes && !movement.notes->isEmpty()) parts << *movement.notes;
      parts << timeText(movement.createdAt);
      return parts.join(QStringLiteral(", "));
    }
    case amountRole:
      return t::movementAmount(movement.grams);
    case colorRole:
      return t::movementColor(movement);
    case noteRole:
      // An absent note comes back as an empty string, which the delegate treats as no note.
      return movement.notes.value_or(QString());
    case timeRole:
      return timeText(movement.createdAt);
    case signRole:
      // Zero grams counts as "+", since only negative amounts get the minus sign.
      return movement.grams < 0 ? QStringLiteral("-") : QStringLiteral("+");
    default:
      return {};
  }
}

// Every row has the same height whatever its content, which makes setUniformItemSizes on the list
// valid.
QSize MovementRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
  return {option.rect.width(), kRowHeight};
}

void MovementRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The content is inset 4 px on each side, but the selection fill below covers the whole row.
  const QRect row = option.rect.adjusted(4, 0, -4, 0);
  if (option.state.testFlag(QStyle::State_Selected)) painter->fillRect(option.rect, AppTheme::primarySoft());
  painter->setPen(AppTheme::border());
  painter->drawLine(row.bottomLeft(), row.bottomRight());

  const QColor color = index.data(MovementListModel::colorRole).value<QColor>();
  // A 32 px circle centred vertically: in a 64 px row its top is 16 px below the row's top.
  const QRect mark(row.left() + 4, row.top() + (row.height() - 32) / 2, 32, 32);
  QColor soft = color;
  // The same colour at alpha 30 gives a pale disc behind the sign drawn in the full colour.
  soft.setAlpha(30);
  painter->setPen(Qt::NoPen);
  painter->setBrush(soft);
  painter->drawEllipse(mark);
  painter->setPen(color);
  painter->setFont(AppTheme::titleFont(16, QFont::Bold));
  painter->drawText(mark, Qt::AlignCenter, index.data(MovementListModel::signRole).toString());

  const int left = mark.right() + 12;
  // The label and the amount share this box, one aligned left and one aligned right.
  const QRect top(left, row.top() + 10, row.right() - left - 4, 20);
  painter->setFont(AppTheme::bodyFont(14, QFont::DemiBold));
  painter->setPen(AppTheme::text());
  painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(MovementListModel::labelRole).toString());
  painter->setFont(AppTheme::monoFont(14, QFont::Bold));
  painter->setPen(color);
  painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter,
                    index.data(MovementListModel::amountRole).toString());

  const QString note = index.data(MovementListModel::noteRole).toString();
  const QString when = index.data(MovementListModel::timeRole).toString();
  const QFont small = AppTheme::bodyFont(12);
  painter->setFont(small);
  painter->setPen(AppTheme::textMuted());
  const QRect bottom(left, row.top() + 34, row.right() - left - 4, 18);
  // Measures the time first so the note can be elided to the space left: in a 400 px line with a
  // 100 px time, the note gets 400 - 100 - 12 = 288 px.
  const int whenWidth = QFontMetrics(small).horizontalAdvance(when);
  if (!note.isEmpty()) {
    painter->drawText(bottom.adjusted(0, 0, -(whenWidth + 12), 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(note, Qt::ElideRight, bottom.width() - whenWidth - 12));
    painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, when);
  } else {
    // Without a note, the time moves to the left edge.
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, when);
  }
  painter->restore();
}

MovementHistoryDialog::MovementHistoryDialog(const QString& spoolName,
                                             std::vector<StockMovementEntity> oldestFirst, QWidget* parent)
    : PlivanDialog(spoolName + QStringLiteral(" - Hareket Geçmişi"), QStringLiteral("gecmis"), parent) {
  setObjectName(QStringLiteral("movementHistoryDialog"));
  setMinimumWidth(520);
  // Tested before the vector is moved into the model, because afterwards `oldestFirst` no longer
  // holds the movements.
  const bool none = oldestFirst.empty();
  auto* model = new MovementListModel(std::move(oldestFirst), this);
  list_ = new QListView;
  list_->setObjectName(QStringLiteral("movementList"));
  list_->setAccessibleName(QStringLiteral("Hareketler"));
  list_->setModel(model);
  // The delegate is parented to the list, so it is deleted along with the list.
  list_->setItemDelegate(new MovementRowDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMinimumHeight(320);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  empty_ = new QLabel(QStringLiteral("Bu makaraya ait henüz hareket kaydı yok."));
  empty_->setObjectName(QStringLiteral("movementEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color: #616E7C; padding: 32px;"));
  // Exactly one of the two is visible: the list when there are movements, the label when there are
  // none.
  list_->setVisible(!none);
  empty_->setVisible(none);
  bodyLayout()->addWidget(list_, 1);
  bodyLayout()->addWidget(empty_);
  addButton(QStringLiteral("Kapat"), PlivanButtonType::primary, QDialog::Accepted);

  // The cross is a direct child of the dialog and is not placed in a layout, so resizeEvent sets
  // its position.
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("movementClose"));
  close_->setIcon(PlivanIcon::icon(QStringLiteral("kapat"), 18, AppTheme::textMuted()));
  close_->setIconSize(QSize(18, 18));
  close_->setAutoRaise(true);
  close_->setToolTip(QStringLiteral("Kapat"));
  close_->setAccessibleName(QStringLiteral("Kapat"));
  close_->setFixedSize(32, 32);
  // The cross rejects the dialog, while the "Kapat" button above accepts it.
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  resize(560, 520);
}

void MovementHistoryDialog::resizeEvent(QResizeEvent* event) {
  PlivanDialog::resizeEvent(event);
  // Keeps the cross 14 px from the right edge and 16 px from the top; raise() keeps it above the
  // body widgets.
  close_->move(width() - close_->width() - 14, 16);
  close_->raise();
}

}  // namespace plivan
