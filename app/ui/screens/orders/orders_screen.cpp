/*
 * Builds the orders screen: a title over a tab widget holding the orders, customers and reports
 * tabs, where each list tab is a filter card above a card list wrapped in ListStatePages. Filter
 * widgets pass their edits straight to the OrdersController. Its ordersChanged and
 * customersChanged signals drive showOrders and showCustomers, which hand the controller's shared
 * paged list to the model and pick the error, empty or list page. Tab switches and sync notices
 * reach the controller as shown flags and reloadAll, so only the visible list is read. Clicks,
 * keys, the context menu and card buttons end in openOrderDetail or customerAction, which open
 * dialogs that delete themselves on close.
 */
#include "ui/screens/orders/orders_screen.h"

#include "core/app_services.h"
#include "core/order/order_status.h"
#include "core/sync/sync_update_notifier.h"
#include "ui/screens/orders/customer_card_delegate.h"
#include "ui/screens/orders/customer_form_dialog.h"
#include "ui/screens/orders/customer_list_model.h"
#include "ui/screens/orders/list_state_pages.h"
#include "ui/screens/orders/order_card_delegate.h"
#include "ui/screens/orders/order_detail_dialog.h"
#include "ui/screens/orders/order_display.h"
#include "ui/screens/orders/order_form_dialog.h"
#include "ui/screens/orders/order_list_model.h"
#include "ui/screens/orders/orders_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/field_label.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_card.h"
#include "ui/widgets/plivan_dialog.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace plivan {

namespace {

// Window width in pixels from which the add buttons show their full label: fitLabels compares the
// top-level window's width, so 700 gives the long text and 699 gives the short one.
constexpr int kWideLabels = 700;

// Builds a list view for cards: pixel scrolling, items laid out again when the view resizes, and
// every item taken to be as tall as the first (uniform sizes), so long lists are laid out without
// measuring each card. Mouse tracking lets the delegates see hover without a pressed button, and
// the transparent background leaves the card look to the delegate.
QListView* cardList(const QString& name, const QString& accessibleName) {
  auto* view = new QListView;
  view->setObjectName(name);
  view->setAccessibleName(accessibleName);
  view->setFrameShape(QFrame::NoFrame);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Cards take the viewport's width, also once the vertical scroll bar takes its share.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setResizeMode(QListView::Adjust);
  view->setUniformItemSizes(true);
  view->setMouseTracking(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setStyleSheet(
      QStringLiteral("QListView { background: transparent; } QListView::item { background: "
                     "transparent; }"));
  return view;
}

}  // namespace

// Only unpacks the database, clock and sync notifier from the services into the full constructor.
OrdersScreen::OrdersScreen(AppServices& services, QWidget* reportsTab, QWidget* parent)
    : OrdersScreen(services.database.database(), services.clock, services.syncNotifier, reportsTab, parent) {}

// The controller is a child of the screen, so it is destroyed with it.
OrdersScreen::OrdersScreen(SqliteDatabase& database, const Clock& clock, SyncUpdateNotifier& syncNotifier,
                           QWidget* reportsTab, QWidget* parent)
    : QWidget(parent), controller_(new OrdersController(database, clock, this)) {
  setObjectName(QStringLiteral("ordersScreen"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(24, 20, 18, 0);
  root->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("Sipariş ve Müşteri Takibi"));
  title->setObjectName(QStringLiteral("screenTitle"));
  title->setFont(AppTheme::titleFont(22, QFont::Bold));
  root->addWidget(title);
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("ordersTabs"));
  tabs_->setDocumentMode(true);
  // The tab builders connect widgets to controller_, so they must run after the initializer list
  // has created it.
  tabs_->addTab(buildOrdersTab(), QStringLiteral("Siparişler"));
  tabs_->addTab(buildCustomersTab(), QStringLiteral("Müşteriler"));
  // Without a reports widget an empty one still takes the third place, keeping orders at index 0
  // and customers at index 1 as the currentChanged handler expects.
  tabs_->addTab(reportsTab ? reportsTab : new QWidget, QStringLiteral("Raporlar"));
  root->addWidget(tabs_, 1);

  connect(controller_, &OrdersController::ordersChanged, this, &OrdersScreen::showOrders);
  connect(controller_, &OrdersController::customersChanged, this, &OrdersScreen::showCustomers);
  // Each sync notice reloads both lists; a list not shown at that moment is only marked stale.
  syncNotifier.addListener(this, [this] { controller_->reloadAll(); });
  // Both lists show their loading page until the controller's first changed signal replaces it
  // with the list, the empty page or the error page.
  orderPages_->showLoading();
  customerPages_->showLoading();
  // Only the tab in view reads its list; the other one reads when it is chosen.
  controller_->setCustomersShown(false);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // The reports tab, index 2, sets both flags false, so neither list is read while it is in
    // view.
    controller_->setOrdersShown(index == 0);
    controller_->setCustomersShown(index == 1);
  });
  // The first load runs once the screen is on its way to the window, not while it is built.
  QTimer::singleShot(0, controller_, [this] { controller_->setOrdersShown(tabs_->currentIndex() == 0); });
}

// Defined out of line; the controller and all widgets are deleted through Qt parenting.
OrdersScreen::~OrdersScreen() = default;

QWidget* OrdersScreen::buildOrdersTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 12, 0, 0);
  layout->setSpacing(12);

  auto* filters = new PlivanCard;
  auto* first = new QHBoxLayout;
  orderSearch_ = new PlivanTextField(
      {}, {}, order_display::textOptions(QStringLiteral("Sipariş no, başlık veya müşteri ara...")));
  orderSearch_->lineEdit()->setAccessibleName(QStringLiteral("Sipariş ara"));
  orderSearch_->setObjectName(QStringLiteral("orderSearch"));
  orderSearch_->lineEdit()->setClearButtonEnabled(true);
  // Every text change goes to the controller at once; it waits for the typing pause before
  // reloading.
  connect(orderSearch_, &PlivanTextField::changed, controller_, &OrdersController::setOrderSearch);
  newOrder_ =
      new PlivanButton(QStringLiteral("Yeni Sipariş"), PlivanButtonType::primary, QStringLiteral("ekle"));
  newOrder_->setObjectName(QStringLiteral("newOrder"));
  newOrder_->setAction([this] { openNewOrder(); });
  first->addWidget(orderSearch_, 1);
  first->addWidget(newOrder_, 0, Qt::AlignBottom);
  filters->contentLayout()->addLayout(first);

  auto* second = new QHBoxLayout;
  statusChoice_ = new QComboBox;
  statusChoice_->setObjectName(QStringLiteral("statusFilter"));
  // Each entry carries its filter value as item data; the first carries allStatuses, so choosing
  // it clears the status filter.
  statusChoice_->addItem(QStringLiteral("Tümü"), OrdersController::allStatuses);
  const QString labels[] = {QStringLiteral("Teklif"), QStringLiteral("Onaylandı"), QStringLiteral("Baskıda"),
                            QStringLiteral("Teslim Edildi"), QStringLiteral("İptal Edildi")};
  // Labels pair with OrderStatus::values() by position: the third label filters on values()[2], so
  // the two orders must match.
  for (int i = 0; i < 5; ++i) statusChoice_->addItem(labels[i], OrderStatus::values()[i]);
  // Connected only after the items are added, so filling the empty box, which selects index 0,
  // does not set a filter or start a reload.
  connect(statusChoice_, &QComboBox::currentIndexChanged, this,
          [this](int index) { controller_->setStatusFilter(statusChoice_->itemData(index).toString()); });
  second->addWidget(fieldLabel(QStringLiteral("Durum: "), statusChoice_));
  second->addWidget(statusChoice_);
  second->addStretch(1);
  orderArchived_ = new PlivanSwitch(QStringLiteral("Arşivi Göster"));
  orderArchived_->setObjectName(QStringLiteral("orderArchiveSwitch"));
  orderArchived_->track()->setAccessibleName(QStringLiteral("Arşivi Göster"));
  connect(orderArchived_, &PlivanSwitch::changed, controller_, &OrdersController::setShowArchivedOrders);
  second->addWidget(orderArchived_);
  filters->contentLayout()->addLayout(second);
  layout->addWidget(filters);

  orderModel_ = new OrderListModel(this);
  orderDelegate_ = new OrderCardDelegate(this);
  orderView_ = cardList(QStringLiteral("orderList"), QStringLiteral("Siparişler"));
  orderView_->setModel(orderModel_);
  orderView_->setItemDelegate(orderDelegate_);
  // The screen filters the view's key presses so Enter, Return and Space open the current card.
  orderView_->installEventFilter(this);
  connect(orderView_, &QListView::clicked, this,
          [this](const QModelIndex& index) { openOrderDetail(orderModel_->orderAt(index.row()).id); });
  // The state pages wrap the view with loading, empty and error pages; the empty page's button
  // opens the new order form.
  orderPages_ = new ListStatePages(orderView_, QStringLiteral("Kayıtlı Sipariş Bulunamadı"),
                                   QStringLiteral("Yeni Sipariş Oluştur"));
  orderPages_->setObjectName(QStringLiteral("orderPages"));
  connect(orderPages_, &ListStatePages::retryRequested, controller_, &OrdersController::reloadOrders);
  // A failed read of a further page while scrolling shows the same error page as a failed reload;
  // retry reloads the orders list from the start.
  connect(orderModel_, &OrderListModel::fetchFailed, orderPages_, &ListStatePages::showError);
  connect(orderPages_, &ListStatePages::emptyActionRequested, this, [this] { openNewOrder(); });
  layout->addWidget(orderPages_, 1);
  return tab;
}

QWidget* OrdersScreen::buildCustomersTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 12, 0, 0);
  layout->setSpacing(12);

  auto* filters = new PlivanCard;
  auto* row = new QHBoxLayout;
  customerSearch_ = new PlivanTextField(
      {}, {}, order_display::textOptions(QStringLiteral("Müşteri adı, telefon veya e-posta ara...")));
  customerSearch_->lineEdit()->setAccessibleName(QStringLiteral("Müşteri ara"));
  customerSearch_->setObjectName(QStringLiteral("customerSearch"));
  customerSearch_->lineEdit()->setClearButtonEnabled(true);
  connect(customerSearch_, &PlivanTextField::changed, controller_, &OrdersController::setCustomerSearch);
  customerArchived_ = new PlivanSwitch(QStringLiteral("Arşivi Göster"));
  customerArchived_->setObjectName(QStringLiteral("customerArchiveSwitch"));
  customerArchived_->track()->setAccessibleName(QStringLiteral("Arşivi Göster"));
  connect(customerArchived_, &PlivanSwitch::changed, controller_,
          &OrdersController::setShowArchivedCustomers);
  newCustomer_ =
      new PlivanButton(QStringLiteral("Yeni Müşteri"), PlivanButtonType::primary, QStringLiteral("ekle"));
  newCustomer_->setObjectName(QStringLiteral("newCustomer"));
  newCustomer_->setAction([this] { openCustomerForm(); });
  row->addWidget(customerSearch_, 1);
  row->addWidget(customerArchived_, 0, Qt::AlignBottom);
  row->addWidget(newCustomer_, 0, Qt::AlignBottom);
  filters->contentLayout()->addLayout(row);
  layout->addWidget(filters);

  customerModel_ = new CustomerListModel(this);
  customerDelegate_ = new CustomerCardDelegate(this);
  customerView_ = cardList(QStringLiteral("customerList"), QStringLiteral("Müşteriler"));
  customerView_->setModel(customerModel_);
  customerView_->setItemDelegate(customerDelegate_);
  // Right-click and the menu key emit customContextMenuRequested instead of opening a built-in
  // menu.
  customerView_->setContextMenuPolicy(Qt::CustomContextMenu);
  customerView_->installEventFilter(this);
  customerView_->setToolTip(QStringLiteral("Enter: Düzenle • Menü tuşu: tüm işlemler"));
  connect(customerView_, &QListView::customContextMenuRequested, this, &OrdersScreen::showCustomerMenu);
  // A card button reports its row and action; the action is cast to int here and back in
  // customerAction, shared with the menu and the keys.
  connect(customerDelegate_, &CustomerCardDelegate::actionTriggered, this,
          [this](int index, CustomerCardDelegate::Action action) {
            customerAction(index, static_cast<int>(action));
          });
  customerPages_ = new ListStatePages(customerView_, QStringLiteral("Kayıtlı Müşteri Bulunamadı"),
                                      QStringLiteral("Yeni Müşteri Ekle"));
  customerPages_->setObjectName(QStringLiteral("customerPages"));
  connect(customerPages_, &ListStatePages::retryRequested, controller_, &OrdersController::reloadCustomers);
  connect(customerModel_, &CustomerListModel::fetchFailed, customerPages_, &ListStatePages::showError);
  connect(customerPages_, &ListStatePages::emptyActionRequested, this, [this] { openCustomerForm(); });
  layout->addWidget(customerPages_, 1);
  return tab;
}

// Runs on every ordersChanged. On a load error the model gets a new empty list instead of the
// controller's, so rows from an earlier load do not stay under the error page. Otherwise the model
// shares the controller's list object and reads further pages into it as the view scrolls. The
// empty wording tells a filtered list apart from having no orders at all.
void OrdersScreen::showOrders() {
  if (!controller_->ordersError().isEmpty()) {
    orderModel_->setOrders(std::make_shared<OrderPages>());
    orderPages_->showError(controller_->ordersError());
    return;
  }
  orderModel_->setOrders(controller_->sharedOrders());
  if (controller_->orders().empty()) {
    orderPages_->showEmpty(
        controller_->ordersFiltered()
            ? QStringLiteral("Filtreye uygun sipariş bulunamadı.")
            : QStringLiteral("Henüz bir sipariş oluşturulmadı. Yeni bir sipariş başlatarak başlayın."));
    return;
  }
  orderPages_->showList();
}

// Mirrors showOrders for customers. The empty wording depends only on the trimmed search text, so
// a search of nothing but spaces counts as no search.
void OrdersScreen::showCustomers() {
  if (!controller_->customersError().isEmpty()) {
    customerModel_->setCustomers(std::make_shared<CustomerPages>());
    customerPages_->showError(controller_->customersError());
    return;
  }
  customerModel_->setCustomers(controller_->sharedCustomers());
  if (controller_->customerSummaries().empty()) {
    customerPages_->showEmpty(
        controller_->customerSearch().trimmed().isEmpty()
            ? QStringLiteral(
                  "Henüz müşteri eklenmedi. Müşteri rehberi ile siparişlerinizi düzenli takip edin.")
            : QStringLiteral("Aramanıza uygun müşteri bulunamadı."));
    return;
  }
  customerPages_->showList();
}

// open() shows the dialog window-modal and returns at once; with WA_DeleteOnClose the returned
// pointer is valid only until the dialog closes.
OrderDetailDialog* OrdersScreen::openOrderDetail(const QString& orderId) {
  auto* dialog = new OrderDetailDialog(controller_->orderService(), controller_->database(),
                                       controller_->clock(), orderId, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

// Active customers are read before the form opens; if that read throws, a bottom message shows the
// error and no form opens. customerId is passed on to the form. The callback lets a customer added
// inside the form be stored through the controller at once, before any order.
void OrdersScreen::openNewOrder(const std::optional<QString>& customerId) {
  std::vector<CustomerEntity> customers;
  try {
    customers = controller_->activeCustomers();
  } catch (const std::exception& error) {
    BottomMessage::showError(this, QString::fromUtf8(error.what()));
    return;
  }
  auto* form = new OrderFormDialog(
      customers, customerId, controller_->clock().now(),
      [this](const CustomerFormValues& values) { return controller_->createCustomer(values); }, this);
  form->setAttribute(Qt::WA_DeleteOnClose);
  // Runs from accepted, before the deferred deletion that WA_DeleteOnClose starts, so
  // form->values() still reads a live dialog.
  connect(form, &QDialog::accepted, this, [this, form] {
    try {
      const OrderWithItems created = controller_->createOrder(form->values());
      // Reloads at once instead of waiting for the database's change notice, which only arrives
      // once the event loop runs, and then opens the new order's detail. A failed create, such as
      // the service's ArgumentError, shows as a bottom message after the form has already closed.
      controller_->reloadAll();
      openOrderDetail(created.order.id);
    } catch (const std::exception& error) {
      BottomMessage::showError(this, QString::fromUtf8(error.what()));
    }
  });
  form->open();
}

// With a customer the form edits it and saves through updateCustomer; without one it creates a
// customer. Nothing is reloaded here: the lists follow the database's change notice for the
// committed write. The optional is captured by value, so the handler keeps its own copy.
void OrdersScreen::openCustomerForm(const std::optional<CustomerEntity>& customer) {
  auto* form = new CustomerFormDialog(customer, this);
  form->setAttribute(Qt::WA_DeleteOnClose);
  connect(form, &QDialog::accepted, this, [this, form, customer] {
    try {
      if (customer) {
        controller_->updateCustomer(*customer, form->values());
      } else {
        controller_->createCustomer(form->values());
      }
    } catch (const std::exception& error) {
      BottomMessage::showError(this, QString::fromUtf8(error.what()));
    }
  });
  form->open();
}

// Unarchiving runs at once; archiving first asks in a dialog that deletes itself. The id is copied
// out so the handler holds no reference to the caller's customer.
void OrdersScreen::toggleCustomerArchive(const CustomerEntity& customer) {
  if (customer.isArchived()) {
    controller_->unarchiveCustomer(customer.id);
    return;
  }
  auto* ask = new PlivanDialog(QStringLiteral("Müşteriyi Arşive Al"), QStringLiteral("uyari"), this);
  ask->setObjectName(QStringLiteral("archiveCustomerDialog"));
  ask->setAttribute(Qt::WA_DeleteOnClose);
  ask->setMessage(customer.name +
                  QStringLiteral(" arşive alınacaktır. Verileri ve siparişleri silinmez, korunur."));
  ask->addButton(QStringLiteral("Vazgeç"), PlivanButtonType::secondary, QDialog::Rejected);
  ask->addButton(QStringLiteral("Arşive Al"), PlivanButtonType::primary, QDialog::Accepted);
  const QString id = customer.id;
  connect(ask, &QDialog::accepted, this, [this, id] { controller_->archiveCustomer(id); });
  ask->open();
}

// Shared by the card buttons, the context menu and the Enter key. The row is checked again because
// a menu keeps the row from when it opened, and the list may have reloaded since; an out-of-range
// row does nothing. The customer is copied out of the model before any dialog opens.
void OrdersScreen::customerAction(int row, int action) {
  if (row < 0 || row >= customerModel_->rowCount()) return;
  const CustomerEntity customer = customerModel_->customerAt(row).customer;
  switch (static_cast<CustomerCardDelegate::Action>(action)) {
    case CustomerCardDelegate::Action::edit:
      openCustomerForm(customer);
      break;
    case CustomerCardDelegate::Action::archive:
      toggleCustomerArchive(customer);
      break;
    case CustomerCardDelegate::Action::newOrder:
      openNewOrder(customer.id);
      break;
  }
}

// When the request does not point at a card, as with the keyboard menu key, the current row is
// used; with neither, no menu opens. The menu pops up at the card's centre, not at the pointer,
// and deletes itself when closed.
void OrdersScreen::showCustomerMenu(const QPoint& position) {
  QModelIndex index = customerView_->indexAt(position);
  if (!index.isValid()) index = customerView_->currentIndex();
  if (!index.isValid()) return;
  const int row = index.row();
  const bool archived = customerModel_->customerAt(row).customer.isArchived();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(QStringLiteral("Düzenle"), this,
                  [this, row] { customerAction(row, static_cast<int>(CustomerCardDelegate::Action::edit)); });
  menu->addAction(
      archived ? QStringLiteral("Arşivden Çıkar") : QStringLiteral("Arşive Al"), this,
      [this, row] { customerAction(row, static_cast<int>(CustomerCardDelegate::Action::archive)); });
  menu->addAction(CustomerCardDelegate::newOrderText(), this, [this, row] {
    customerAction(row, static_cast<int>(CustomerCardDelegate::Action::newOrder));
  });
  menu->popup(customerView_->viewport()->mapToGlobal(customerView_->visualRect(index).center()));
}

// Enter, Return and Space act on the current card: an order opens its detail and a customer opens
// its edit form. The key is consumed so the view does not also handle it; with no current card,
// and for every other event, the base filter decides.
bool OrdersScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (watched == orderView_ && enter && orderView_->currentIndex().isValid()) {
      openOrderDetail(orderModel_->orderAt(orderView_->currentIndex().row()).id);
      return true;
    }
    if (watched == customerView_ && enter && customerView_->currentIndex().isValid()) {
      customerAction(customerView_->currentIndex().row(),
                     static_cast<int>(CustomerCardDelegate::Action::edit));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Labels follow the whole window's width, not this screen's own width.
void OrdersScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitLabels();
}

void OrdersScreen::fitLabels() {
  const bool wide = window()->width() >= kWideLabels;
  newOrder_->setText(wide ? QStringLiteral("Yeni Sipariş") : QStringLiteral("Ekle"));
  newCustomer_->setText(wide ? QStringLiteral("Yeni Müşteri") : QStringLiteral("Ekle"));
}

}  // namespace plivan
