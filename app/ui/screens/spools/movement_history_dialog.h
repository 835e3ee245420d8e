#pragma once

#include "data/models/stock_movement_entity.h"
#include "ui/widgets/plivan_dialog.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

class QLabel;
class QListView;
class QToolButton;

namespace plivan {

// A spool's movements, newest first, one row each: sign mark, type, amount, note and time.
class MovementListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { labelRole = Qt::UserRole + 1, amountRole, colorRole, noteRole, timeRole, signRole };

  // `oldestFirst` as the ledger reads; the rows run the other way.
  explicit MovementListModel(std::vector<StockMovementEntity> oldestFirst, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<StockMovementEntity> movements_;
};

class MovementRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// "<name> - Hareket Geçmişi": the spool's ledger; "Kapat" or the close cross leaves it.
class MovementHistoryDialog : public PlivanDialog {
  Q_OBJECT

 public:
  MovementHistoryDialog(const QString& spoolName, std::vector<StockMovementEntity> oldestFirst,
                        QWidget* parent = nullptr);

  QListView* list() const { return list_; }
  QLabel* emptyLabel() const { return empty_; }
  QToolButton* closeButton() const { return close_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QListView* list_;
  QLabel* empty_;
  QToolButton* close_;
};

}  // namespace plivan
