#pragma once

#include "core/order/order_with_items.h"
#include "data/models/app_settings_entity.h"
#include "ui/screens/orders/order_item_list.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace plivan {

class Clock;
class OrderService;
class PlivanButton;
class SqliteDatabase;

// One order worked on: its status moved along the workflow (only the allowed moves are offered),
// payments, items from the print history or free, archive and the price proposal. It reloads
// itself after every change and says so through changed(). Only its own buttons close it.
class OrderDetailDialog : public QDialog {
  Q_OBJECT

 public:
  OrderDetailDialog(OrderService& orders, SqliteDatabase& database, const Clock& clock, QString orderId,
                    QWidget* parent = nullptr);

  void reload();
  const std::optional<OrderWithItems>& order() const { return order_; }

  // The status buttons shown, in workflow order; each knows its target in property "status".
  const std::vector<PlivanButton*>& statusButtons() const { return statusButtons_; }
  QLabel* statusChip() const { return statusChip_; }
  // The summary value shown beside `caption` ("Toplam Tutar", "Kâr", "Kalan Tutar", ...).
  QString summaryValue(const QString& caption) const;
  QLabel* paymentChip() const { return paymentChip_; }
  PlivanButton* paymentButton() const { return paymentButton_; }
  PlivanButton* historyButton() const { return historyButton_; }
  PlivanButton* freeItemButton() const { return freeItemButton_; }
  PlivanButton* archiveButton() const { return archiveButton_; }
  PlivanButton* proposalButton() const { return proposalButton_; }
  PlivanButton* closeButton() const { return closeButton_; }
  QLabel* itemsHeader() const { return itemsHeader_; }
  // The items, oldest first, with their painted "Düzenle" and "Sil" buttons.
  OrderItemListView* itemList() const { return itemList_; }
  OrderItemListModel* itemModel() const { return itemModel_; }

  // What the status buttons, "+ Tahsilat Ekle" and the item buttons do.
  void requestStatus(const QString& status);
  void openPayment();
  void openHistoryPicker();
  void openItemDialog(const std::optional<OrderItemEntity>& item);
  void confirmRemoveItem(const OrderItemEntity& item);
  void toggleArchive();
  void openProposal();

  // What "Teklif PDF Üret" opens; the proposal preview unless replaced.
  using ProposalHandler = std::function<void(const OrderWithItems&)>;
  void setProposalHandler(ProposalHandler handler) { proposalHandler_ = std::move(handler); }

 signals:
  // After every change this dialog made to the order.
  void changed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void rebuild();
  QWidget* buildHeader(const OrderEntity& order);
  QWidget* buildStatusBar(const OrderEntity& order);
  QWidget* buildSummary(const OrderEntity& order);
  QWidget* buildItems();
  QWidget* buildFooter(const OrderEntity& order);
  void afterChange();
  void itemAction(int row, OrderItemDelegate::Action action);
  void closeByButton();

  OrderService& orders_;
  SqliteDatabase& database_;
  const Clock& clock_;
  QString orderId_;
  std::optional<OrderWithItems> order_;
  AppSettingsEntity settings_;
  ProposalHandler proposalHandler_;
  bool closingByButton_ = false;

  QVBoxLayout* root_;
  QWidget* content_ = nullptr;
  std::vector<PlivanButton*> statusButtons_;
  OrderItemListModel* itemModel_;
  OrderItemDelegate* itemDelegate_;
  OrderItemListView* itemList_ = nullptr;
  std::vector<std::pair<QString, QLabel*>> summary_;
  QLabel* statusChip_ = nullptr;
  QLabel* paymentChip_ = nullptr;
  QLabel* itemsHeader_ = nullptr;
  PlivanButton* paymentButton_ = nullptr;
  PlivanButton* historyButton_ = nullptr;
  PlivanButton* freeItemButton_ = nullptr;
  PlivanButton* archiveButton_ = nullptr;
  PlivanButton* proposalButton_ = nullptr;
  PlivanButton* closeButton_ = nullptr;
};

}  // namespace plivan
