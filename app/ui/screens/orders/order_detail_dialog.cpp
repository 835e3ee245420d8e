/*
 * Shows one order in a modal dialog and carries out every change to it through OrderService.
 * reload fetches the order and the settings, and rebuild throws the whole content widget away and
 * builds it again from header, status bar, summary, items and footer. Each action opens a child
 * dialog non-blocking; on accept it calls the service and then afterChange, which reloads and
 * emits changed(). The item model and delegate live as long as the dialog and are reused by every
 * rebuild, while the widget pointers exposed by the accessors are replaced on each rebuild. Escape
 * and window-close requests are refused unless closeByButton is running.
 */
#include "ui/screens/orders/order_detail_dialog.h"

#include "core/order/order_service.h"
#include "core/order/order_status.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/print_job_repository.h"
#include "ui/screens/orders/cancel_order_dialog.h"
#include "ui/screens/orders/chip_label.h"
#include "ui/screens/orders/order_display.h"
#include "ui/screens/orders/order_item_dialog.h"
#include "ui/screens/orders/order_item_list.h"
#include "ui/screens/orders/payment_dialog.h"
#include "ui/screens/orders/print_job_picker_dialog.h"
#include "ui/screens/proposal/proposal_preview_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_dialog.h"
#include "ui/widgets/plivan_icon.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

// Used as both the maximum and the initial width.
constexpr int kMaxWidth = 900;

// The label is created without a parent and becomes owned by whatever widget it is laid into.
QLabel* chip(const QString& text, const QColor& color, const QString& name) {
  auto* label = new ChipLabel(text, color);
  label->setObjectName(name);
  return label;
}

QLabel* text(const QString& value, int size = 14, QFont::Weight weight = QFont::Normal,
             const QColor& color = AppTheme::text()) {
  auto* label = new QLabel(value);
  label->setFont(AppTheme::bodyFont(size, weight));
  // The program's style sheet colours labels, so the colour is given the same way.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  return label;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::border().name()));
  return line;
}

}  // namespace

// The model and delegate are parented to the dialog, so they survive rebuilds. The delegate's
// signal is connected once here, while the list view's signal is connected again on each new view.
OrderDetailDialog::OrderDetailDialog(OrderService& orders, SqliteDatabase& database, const Clock& clock,
                                     QString orderId, QWidget* parent)
    : QDialog(parent),
      orders_(orders),
      database_(database),
      clock_(clock),
      orderId_(std::move(orderId)),
      itemModel_(new OrderItemListModel(this)),
      itemDelegate_(new OrderItemDelegate(this)) {
  connect(itemDelegate_, &OrderItemDelegate::actionTriggered, this, &OrderDetailDialog::itemAction);
  setObjectName(QStringLiteral("orderDetailDialog"));
  setWindowTitle(QStringLiteral("Sipariş Detayı"));
  setModal(true);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(20, 18, 20, 16);
  // The default handler builds a fresh settings repository on each call, so the preview reads the
  // current settings.
  proposalHandler_ = [this](const OrderWithItems& order) {
    openOrderProposalPreview(this, AppSettingsRepository(database_, clock_), order);
  };
  const QWidget* host = parent ? parent->window() : nullptr;
  // The reference height is the parent window's height, else the primary screen's available
  // height, else 800.
  const int height = host ? host->height()
                          : (QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->availableGeometry().height()
                                 : 800);
  // The height is 90% of the reference with a floor of 400: a 1000 px host gives 900, and a 300 px
  // host gives 270, raised to 400.
  setMaximumSize(kMaxWidth, std::max(400, height * 9 / 10));
  resize(kMaxWidth, std::max(400, height * 9 / 10));
  reload();
}

// order_ can come back empty, in which case rebuild shows the not-found view.
void OrderDetailDialog::reload() {
  order_ = orders_.getOrderWithItems(orderId_);
  settings_ = AppSettingsRepository(database_, clock_).getSettings();
  rebuild();
}

// Searches the caption/label pairs filled by buildSummary, returning an empty string when the
// caption is absent or no order is loaded.
QString OrderDetailDialog::summaryValue(const QString& caption) const {
  for (const auto& [name, label] : summary_) {
    if (name == caption) return label->text();
  }
  return {};
}

void OrderDetailDialog::rebuild() {
  // The accessors are reset first because the widgets they point to belong to the old content.
  // Builders that do not run, as in the not-found view, leave their pointers null.
  statusButtons_.clear();
  itemList_ = nullptr;
  summary_.clear();
  statusChip_ = paymentChip_ = itemsHeader_ = nullptr;
  paymentButton_ = historyButton_ = freeItemButton_ = archiveButton_ = proposalButton_ = closeButton_ =
      nullptr;
  if (content_) {
    root_->removeWidget(content_);
    // The old content is deleted later, not at once, because rebuild can run inside a status
    // button's action, and that button lives in the content being replaced.
    content_->deleteLater();
  }
  content_ = new QWidget;
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  root_->addWidget(content_);

  // With no order, only a message and a close button are built; every other accessor stays null.
  if (!order_) {
    layout->addWidget(text(QStringLiteral("Sipariş bulunamadı."), 15, QFont::DemiBold));
    closeButton_ = new PlivanButton(QStringLiteral("Kapat"), PlivanButtonType::secondary);
    closeButton_->setAction([this] { closeByButton(); });
    layout->addWidget(closeButton_, 0, Qt::AlignRight);
    return;
  }
  const OrderEntity& order = order_->order;
  layout->addWidget(buildHeader(order));
  layout->addWidget(buildStatusBar(order));

  auto* middle = new QWidget;
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 8, 0);
  middleLayout->setSpacing(14);
  middleLayout->addWidget(buildSummary(order));
  middleLayout->addWidget(buildItems(), 1);
  // The notes block appears only when notes exist and are non-empty.
  if (order.notes && !order.notes->isEmpty()) {
    middleLayout->addWidget(text(QStringLiteral("Sipariş Notu"), 13, QFont::DemiBold, AppTheme::textMuted()));
    auto* notes = text(*order.notes);
    notes->setWordWrap(true);
    notes->setObjectName(QStringLiteral("orderNotes"));
    middleLayout->addWidget(notes);
  }
  layout->addWidget(middle, 1);
  layout->addWidget(buildFooter(order));
}

QWidget* OrderDetailDialog::buildHeader(const OrderEntity& order) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  auto* column = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  top->addWidget(chip(order.orderNumber, AppTheme::primary(), QStringLiteral("orderNumberChip")));
  auto* title = new QLabel(order.title);
  title->setObjectName(QStringLiteral("orderTitle"));
  title->setFont(AppTheme::titleFont(19, QFont::Bold));
  top->addWidget(title, 1);
  column->addLayout(top);
  // A linked customer record's name wins over the stored customerName. If both are empty, the
  // fixed fallback text is shown.
  const QString customer = order_->customer ? order_->customer->name : order.customerName.value_or(QString());
  auto* sub = text((customer.isEmpty() ? QStringLiteral("Müşterisiz") : customer) + QStringLiteral(" • ") +
                       order_display::date(order.orderDate),
                   13, QFont::Normal, AppTheme::textMuted());
  sub->setObjectName(QStringLiteral("orderSubtitle"));
  column->addWidget(sub);
  row->addLayout(column, 1);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("closeIcon"));
  close->setIcon(PlivanIcon::icon(QStringLiteral("kapat"), 20, AppTheme::text()));
  close->setToolTip(QStringLiteral("Kapat"));
  close->setAccessibleName(QStringLiteral("Kapat"));
  close->setAutoRaise(true);
  // The icon goes through closeByButton, one of the paths closeEvent lets through.
  connect(close, &QToolButton::clicked, this, &OrderDetailDialog::closeByButton);
  row->addWidget(close, 0, Qt::AlignTop);
  return header;
}

QWidget* OrderDetailDialog::buildStatusBar(const OrderEntity& order) {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(text(QStringLiteral("Durum:"), 14, QFont::DemiBold));
  statusChip_ = chip(OrderStatus::getLabel(order.status), order_display::statusColor(order.status),
                     QStringLiteral("statusChip"));
  row->addWidget(statusChip_);
  row->addSpacing(12);
  // Buttons follow the order of OrderStatus::values(). The current status and any move
  // canTransition rejects are skipped. The status is captured by value so each button keeps its
  // own target.
  for (const QString& status : OrderStatus::values()) {
    if (status == order.status || !OrderStatus::canTransition(order.status, status)) continue;
    const bool cancel = status == OrderStatus::cancelled;
    auto* button = new PlivanButton(order_display::statusButtonText(status),
                                    cancel ? PlivanButtonType::danger : PlivanButtonType::secondary);
    button->setProperty("status", status);
    button->setAction([this, status] { requestStatus(status); });
    statusButtons_.push_back(button);
    row->addWidget(button);
  }
  row->addStretch(1);
  return bar;
}

QWidget* OrderDetailDialog::buildSummary(const OrderEntity& order) {
  auto* card = new PlivanCard;
  auto* grid = new QGridLayout;
  // Profit is total minus cost, with a plus sign only when it is zero or more: a total of 1500 and
  // a cost of 900 show "+" followed by the formatted 600. The profit colour is fixed.
  const double profit = order.totalPrice - order.totalCost;
  const QString profitText = (profit >= 0 ? QStringLiteral("+") : QString()) + order_display::money(profit);
  const double remaining = order.remainingPayment();
  struct Line {
    QString caption;
    QString value;
    QColor color;
    bool bold;
  };
  const Line lines[] = {
      {QStringLiteral("Toplam Tutar"), order_display::money(order.totalPrice), AppTheme::text(), true},
      {QStringLiteral("Maliyet"), order_display::money(order.totalCost), AppTheme::text(), false},
      {QStringLiteral("Kâr"), profitText, AppTheme::success(), false},
      {QStringLiteral("Tahsil Edilen"), order_display::money(order.paidAmount), AppTheme::text(), false},
      {QStringLiteral("Kalan Tutar"), order_display::money(remaining),
       remaining > 0 ? AppTheme::error() : AppTheme::success(), true},
  };
  int column = 0;
  // Each line takes one grid column, caption in row 0 and value in row 1. The value label is
  // recorded in summary_ so summaryValue can find it by caption.
  for (const Line& line : lines) {
    auto* caption = text(line.caption, 12, QFont::Medium, AppTheme::textMuted());
    auto* value = text(line.value, 16, line.bold ? QFont::Bold : QFont::Medium, line.color);
    value->setAccessibleName(line.caption);
    caption->setBuddy(value);
    grid->addWidget(caption, 0, column);
    grid->addWidget(value, 1, column);
    summary_.emplace_back(line.caption, value);
    ++column;
  }
  card->contentLayout()->addLayout(grid);
  card->addContent(divider());
  auto* payment = new QHBoxLayout;
  payment->addWidget(text(QStringLiteral("Ödeme Durumu: "), 14, QFont::Medium));
  paymentChip_ = chip(order_display::paymentLabel(order.paymentStatus),
                      order_display::paymentColor(order.paymentStatus), QStringLiteral("paymentChip"));
  payment->addWidget(paymentChip_);
  payment->addStretch(1);
  paymentButton_ = new PlivanButton(QStringLiteral("+ Tahsilat Ekle"), PlivanButtonType::primary);
  paymentButton_->setAction([this] { openPayment(); });
  payment->addWidget(paymentButton_);
  card->contentLayout()->addLayout(payment);
  return card;
}

QWidget* OrderDetailDialog::buildItems() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* header = new QHBoxLayout;
  // The count in the header is the number of items at build time. Any later change goes through
  // reload and rebuilds the header.
  itemsHeader_ = text(
      QStringLiteral("Sipariş Kalemleri (") + QString::number(order_->items.size()) + QStringLiteral(")"), 15,
      QFont::Bold);
  itemsHeader_->setObjectName(QStringLiteral("itemsHeader"));
  header->addWidget(itemsHeader_, 1);
  historyButton_ = new PlivanButton(QStringLiteral("Geçmişten Baskı Seç"), PlivanButtonType::secondary,
                                    QStringLiteral("gecmis"));
  historyButton_->setAction([this] { openHistoryPicker(); });
  freeItemButton_ = new PlivanButton(QStringLiteral("Serbest Kalem Ekle"), PlivanButtonType::secondary,
                                     QStringLiteral("ekle"));
  freeItemButton_->setAction([this] { openItemDialog(std::nullopt); });
  header->addWidget(historyButton_);
  header->addWidget(freeItemButton_);
  layout->addLayout(header);
  // With no items, the hint label is shown and the list is hidden. A trailing stretch keeps the
  // hint at the top.
  if (order_->items.empty()) {
    auto* empty =
        text(QStringLiteral("Bu siparişte henüz kalem bulunmuyor. Yukarıdaki butonlarla baskı veya serbest "
                            "kalem ekleyebilirsiniz."),
             13, QFont::Normal, AppTheme::textMuted());
    empty->setObjectName(QStringLiteral("noItems"));
    empty->setWordWrap(true);
    layout->addWidget(empty);
  }
  // The rows are painted by one delegate: an order of hundreds of items opens as fast as a short one.
  itemModel_->setItems(order_->items);
  itemList_ = new OrderItemListView;
  itemList_->setModel(itemModel_);
  itemList_->setItemDelegate(itemDelegate_);
  itemList_->setVisible(!order_->items.empty());
  connect(itemList_, &OrderItemListView::actionRequested, this, &OrderDetailDialog::itemAction);
  layout->addWidget(itemList_, 1);
  if (order_->items.empty()) layout->addStretch(1);
  return box;
}

void OrderDetailDialog::itemAction(int row, OrderItemDelegate::Action action) {
  // Rows outside the model are ignored. The item is copied so it stays valid after reload()
  // refills the model. Any action other than edit is treated as removal.
  if (row < 0 || row >= itemModel_->rowCount()) return;
  const OrderItemEntity item = itemModel_->itemAt(row);
  if (action == OrderItemDelegate::Action::edit) {
    openItemDialog(item);
  } else {
    confirmRemoveItem(item);
  }
}

QWidget* OrderDetailDialog::buildFooter(const OrderEntity& order) {
  auto* footer = new QWidget;
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(0, 0, 0, 0);
  proposalButton_ = new PlivanButton(QStringLiteral("Teklif PDF Üret"), PlivanButtonType::secondary,
                                     QStringLiteral("teklif-pdf"));
  proposalButton_->setAction([this] { openProposal(); });
  archiveButton_ =
      new PlivanButton(order.isArchived ? QStringLiteral("Arşivden Çıkar") : QStringLiteral("Arşive Al"),
                       PlivanButtonType::secondary);
  archiveButton_->setAction([this] { toggleArchive(); });
  closeButton_ = new PlivanButton(QStringLiteral("Kapat"), PlivanButtonType::primary);
  closeButton_->setAction([this] { closeByButton(); });
  row->addWidget(proposalButton_);
  row->addWidget(archiveButton_);
  row->addStretch(1);
  row->addWidget(closeButton_);
  return footer;
}

void OrderDetailDialog::afterChange() {
  // Reloading before emitting means slots on changed() that read order() see the new state.
  reload();
  emit changed();
}

void OrderDetailDialog::requestStatus(const QString& status) {
  if (!order_) return;
  if (status == OrderStatus::cancelled) {
    // Cancelling asks first through CancelOrderDialog, whose returnStock choice is passed to the
    // service. afterChange runs whether or not the update threw.
    auto* ask = new CancelOrderDialog(order_->order.orderNumber, this);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QDialog::accepted, this, [this, ask] {
      try {
        orders_.updateOrderStatus(orderId_, OrderStatus::cancelled, ask->returnStock());
      } catch (const std::exception& error) {
        BottomMessage::showError(this, QStringLiteral("Hata: ") + QString::fromUtf8(error.what()));
      }
      afterChange();
    });
    ask->open();
    return;
  }
  // For other statuses, if the update throws, afterChange and the success message are skipped and
  // only the error is shown.
  try {
    orders_.updateOrderStatus(orderId_, status);
    afterChange();
    BottomMessage::showSuccess(
        this, QStringLiteral("Sipariş durumu güncellendi: ") + OrderStatus::getLabel(status));
  } catch (const std::exception& error) {
    BottomMessage::showError(this, QStringLiteral("Hata: ") + QString::fromUtf8(error.what()));
  }
}

void OrderDetailDialog::openPayment() {
  if (!order_) return;
  auto* payment = new PaymentDialog(order_->order, this);
  payment->setAttribute(Qt::WA_DeleteOnClose);
  connect(payment, &QDialog::accepted, this, [this, payment] {
    try {
      orders_.recordPayment(orderId_, payment->amount());
    } catch (const std::exception&) {
      // The order stays as it was; the reload shows it unchanged.
    }
    afterChange();
  });
  payment->open();
}

void OrderDetailDialog::openHistoryPicker() {
  // With no stored print jobs, only a warning is shown and no picker opens.
  std::vector<PrintJobEntity> jobs = PrintJobRepository(database_, clock_).getAll();
  if (jobs.empty()) {
    BottomMessage::showWarning(this, QStringLiteral("Kayıtlı baskı geçmişi bulunamadı."));
    return;
  }
  auto* picker = new PrintJobPickerDialog(std::move(jobs), this);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  connect(picker, &QDialog::accepted, this, [this, picker] {
    const auto& job = picker->chosen();
    // Accepting without a chosen job changes nothing and skips the reload.
    if (!job) return;
    try {
      // The cost carries the job's KDV and commission too, so the item's profit is the job's.
      orders_.addOrderItem(job->jobName, orderId_, 1, job->sellingPriceGross - job->netProfit,
                           job->sellingPriceGross, {.printJobId = job->id});
    } catch (const std::exception&) {
    }
    afterChange();
  });
  picker->open();
}

void OrderDetailDialog::openItemDialog(const std::optional<OrderItemEntity>& item) {
  if (!order_) return;
  // An empty item means a new free item; otherwise the given item is edited. The dialog gets the
  // VAT flag and rate loaded by reload.
  auto* dialog = new OrderItemDialog(item, settings_.isVatEnabled, settings_.vatRate, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog, item] {
    const OrderItemValues values = dialog->values();
    try {
      if (item) {
        // copyWith replaces only the edited fields, so the item's other fields, including its id,
        // are kept for updateOrderItem.
        OrderItemEntity edited = item->copyWith({.description = values.description,
                                                 .quantity = values.quantity,
                                                 .unitPrice = values.unitPrice,
                                                 .unitCost = values.unitCost,
                                                 .notes = values.notes});
        orders_.updateOrderItem(orderId_, edited);
      } else {
        orders_.addOrderItem(values.description, orderId_, values.quantity, values.unitCost, values.unitPrice,
                             {.notes = values.notes});
      }
    } catch (const std::exception& error) {
      BottomMessage::showError(this, QString::fromUtf8(error.what()));
    }
    afterChange();
  });
  dialog->open();
}

void OrderDetailDialog::confirmRemoveItem(const OrderItemEntity& item) {
  auto* ask = new PlivanDialog(QStringLiteral("Kalemi Sil"), QStringLiteral("sil"), this);
  ask->setObjectName(QStringLiteral("removeItemDialog"));
  ask->setAttribute(Qt::WA_DeleteOnClose);
  ask->setIconColor(AppTheme::error());
  ask->setMessage(item.description +
                  QStringLiteral(" kalemini siparişten çıkarmak istediğinize emin misiniz?"));
  ask->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  ask->addButton(QStringLiteral("Sil"), PlivanButtonType::danger, QDialog::Accepted);
  // Only the id is captured, because item refers to a copy local to itemAction that is gone by the
  // time the dialog is accepted.
  const QString itemId = item.id;
  connect(ask, &QDialog::accepted, this, [this, itemId] {
    try {
      orders_.removeOrderItem(orderId_, itemId);
    } catch (const std::exception&) {
    }
    afterChange();
  });
  ask->open();
}

void OrderDetailDialog::toggleArchive() {
  if (!order_) return;
  // Unarchiving happens at once, with no confirmation. Archiving below asks first.
  if (order_->order.isArchived) {
    try {
      orders_.unarchiveOrder(orderId_);
    } catch (const std::exception&) {
    }
    afterChange();
    return;
  }
  auto* ask = new PlivanDialog(QStringLiteral("Siparişi Arşive Al"), QStringLiteral("uyari"), this);
  ask->setObjectName(QStringLiteral("archiveOrderDialog"));
  ask->setAttribute(Qt::WA_DeleteOnClose);
  ask->setMessage(
      QStringLiteral("Bu sipariş arşive taşınacaktır. Silinmez, verileri korunur ve arşiv filtresiyle "
                     "tekrar görüntülenebilir."));
  ask->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  ask->addButton(QStringLiteral("Arşive Al"), PlivanButtonType::primary, QDialog::Accepted);
  connect(ask, &QDialog::accepted, this, [this] {
    try {
      orders_.archiveOrder(orderId_);
    } catch (const std::exception&) {
    }
    afterChange();
  });
  ask->open();
}

void OrderDetailDialog::openProposal() {
  // Does nothing when no order is loaded or the handler was replaced with an empty function.
  if (order_ && proposalHandler_) proposalHandler_(*order_);
}

void OrderDetailDialog::closeByButton() {
  // closeEvent lets a close through only while this flag is set, and the flag is cleared again
  // once accept() returns.
  closingByButton_ = true;
  accept();
  closingByButton_ = false;
}

void OrderDetailDialog::keyPressEvent(QKeyEvent* event) {
  // Escape would dismiss the dialog; only its own buttons close it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  // Every other key keeps QDialog's default handling.
  QDialog::keyPressEvent(event);
}

void OrderDetailDialog::closeEvent(QCloseEvent* event) {
  // Window-close requests, such as the title bar button, are ignored unless they come from
  // closeByButton.
  if (!closingByButton_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace plivan
