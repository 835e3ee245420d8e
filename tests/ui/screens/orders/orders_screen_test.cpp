/*
 * Tests OrdersScreen as a user would, shown at a set width over the fixture's database and clock.
 * It clicks, types and uses keys through QTest, and then reads what the screen shows: tab texts,
 * the text of the card rows, the empty, error and list pages, and the dialogs it opens. The stored
 * rows are checked through the services or repositories. The screen is built on first use, after a
 * test's setup rows are stored. The tests call deliverEvents after actions whose effects arrive
 * through queued events, and move the clock to get past the search delay.
 */
#include "ui/screens/orders/orders_screen.h"

#include "core/order/order_status.h"
#include "data/repositories/customer_repository.h"
#include "orders_fixture.h"
#include "ui/screens/orders/customer_card_delegate.h"
#include "ui/screens/orders/customer_form_dialog.h"
#include "ui/screens/orders/customer_list_model.h"
#include "ui/screens/orders/list_state_pages.h"
#include "ui/screens/orders/order_detail_dialog.h"
#include "ui/screens/orders/order_form_dialog.h"
#include "ui/screens/orders/order_list_model.h"
#include "ui/screens/orders/orders_controller.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_dialog.h"
#include "ui/widgets/plivan_switch.h"
#include "ui/widgets/plivan_text_field.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

class OrdersScreenTest : public test::OrdersFixture {
 protected:
  // The width applies only to the first call of a test. To try another width, reset screen_ before
  // calling again.
  OrdersScreen& screen(int width = 1200) {
    if (!screen_) {
      // A plain widget stands in for the reports tab.
      screen_ =
          std::make_unique<OrdersScreen>(db(), clock_, syncNotifier_, new QLabel(QStringLiteral("Raporlar")));
      // The window is shown and the events are delivered so that its first load and layout have
      // happened before the test reads anything.
      screen_->resize(width, 800);
      screen_->show();
      deliverEvents();
    }
    return *screen_;
  }
  // Only the rows the model has fetched so far are read, which means the first page of a long
  // list.
  QStringList shownOrders() {
    QStringList texts;
    auto* model = screen().orderModel();
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row).data().toString();
    return texts;
  }
  void clickCustomerAction(int row, CustomerCardDelegate::Action action) {
    QListView* view = screen().customerList();
    // The click lands in the centre of the given action's area inside that row's rect, in viewport
    // coordinates, which is where a mouse click reaches the card.
    const QRect item = view->visualRect(screen().customerModel()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      CustomerCardDelegate::actionRect(item, action).center());
    deliverEvents();
  }
  // Returns null when no button with that exact text exists, so a missing button shows up as a
  // failed click or assertion.
  PlivanButton* button(QWidget& dialog, const QString& text) {
    for (PlivanButton* found : dialog.findChildren<PlivanButton*>()) {
      if (found->text() == text) return found;
    }
    return nullptr;
  }
  std::unique_ptr<OrdersScreen> screen_;
};

TEST_F(OrdersScreenTest, HasTheThreeTabsUnderItsHeader) {
  OrdersScreen& page = screen();
  // The tab count and the status choices, compared against the exact visible texts.
  ASSERT_EQ(page.tabs()->count(), 3);
  EXPECT_EQ(page.tabs()->tabText(0), QStringLiteral("Siparişler"));
  EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("Müşteriler"));
  EXPECT_EQ(page.tabs()->tabText(2), QStringLiteral("Raporlar"));
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("screenTitle"))->text(),
            QStringLiteral("Sipariş ve Müşteri Takibi"));
  QStringList choices;
  for (int i = 0; i < page.statusChoice()->count(); ++i) choices << page.statusChoice()->itemText(i);
  // The choice list is expected to hold "Tümü" first, followed by the five statuses, each in its
  // own display text.
  EXPECT_EQ(choices, (QStringList{u"Tümü"_s, u"Teklif"_s, u"Onaylandı"_s, u"Baskıda"_s, u"Teslim Edildi"_s,
                                  u"İptal Edildi"_s}));
}

// A tab out of view is read when it is chosen, and again after changes made while it was hidden.
TEST_F(OrdersScreenTest, TheHiddenTabReadsItsListWhenChosen) {
  addCustomer(QStringLiteral("Ayşe"));
  OrdersScreen& page = screen();
  // Only the tab in view has loaded. The customers tab waits until it is chosen.
  EXPECT_TRUE(page.controller().ordersLoaded());
  EXPECT_FALSE(page.controller().customersLoaded());
  page.tabs()->setCurrentIndex(1);
  EXPECT_EQ(page.customerModel()->totalCount(), 1);
  page.tabs()->setCurrentIndex(0);
  addCustomer(QStringLiteral("Mehmet"));
  deliverEvents();
  // A customer added while the tab is hidden is not read yet, even after the events are delivered.
  EXPECT_EQ(page.customerModel()->totalCount(), 1);
  page.tabs()->setCurrentIndex(1);
  // Choosing the tab again reads the change made while it was hidden.
  EXPECT_EQ(page.customerModel()->totalCount(), 2);
}

TEST_F(OrdersScreenTest, EmptyStatesSayWhetherAFilterHidesTheOrders) {
  OrdersScreen& page = screen();
  ListStatePages* pages = page.orderPages();
  // With no orders and no filter, the empty page shows the text for a list with nothing in it yet.
  EXPECT_EQ(pages->currentWidget(), pages->emptyPage());
  EXPECT_EQ(pages->emptyTitle()->text(), QStringLiteral("Kayıtlı Sipariş Bulunamadı"));
  EXPECT_EQ(pages->emptyText()->text(),
            QStringLiteral("Henüz bir sipariş oluşturulmadı. Yeni bir sipariş başlatarak başlayın."));
  addOrder(QStringLiteral("Vazo"));
  deliverEvents();
  EXPECT_EQ(pages->currentWidget(), page.orderList());
  // Index 5 is the last status choice. The test's order is in quote, so the filter hides it and
  // the empty text switches to the filter wording.
  page.statusChoice()->setCurrentIndex(5);  // İptal Edildi
  EXPECT_EQ(pages->currentWidget(), pages->emptyPage());
  EXPECT_EQ(pages->emptyText()->text(), QStringLiteral("Filtreye uygun sipariş bulunamadı."));

  page.tabs()->setCurrentIndex(1);
  ListStatePages* customerPages = page.customerPages();
  EXPECT_EQ(
      customerPages->emptyText()->text(),
      QStringLiteral("Henüz müşteri eklenmedi. Müşteri rehberi ile siparişlerinizi düzenli takip edin."));
  // "zz" matches no customer. After the search delay the empty text says the search found nothing,
  // not that no customers exist.
  QTest::keyClicks(page.customerSearchField()->lineEdit(), QStringLiteral("zz"));
  clock_.advance(std::chrono::milliseconds(OrdersController::kSearchDelayMs));
  EXPECT_EQ(customerPages->emptyText()->text(), QStringLiteral("Aramanıza uygun müşteri bulunamadı."));
}

TEST_F(OrdersScreenTest, CardsShowRemainingOnlyForPartlyPaidOrdersAndTheArchiveBadge) {
  // Paying 40 of 100 is a part payment, so the card shows 100 − 40 = 60,00 TL remaining.
  const OrderEntity partly = addOrder(QStringLiteral("Raf"), std::nullopt, 100);
  orders_->recordPayment(partly.id, 40);
  // An unpaid order with no customer gets neither a "Kalan" figure nor a customer name, and shows
  // the no-customer label instead.
  addOrder(QStringLiteral("Kutu"), std::nullopt, 80);
  const OrderEntity old = addOrder(QStringLiteral("Eski"), std::nullopt, 10);
  orders_->archiveOrder(old.id);
  screen();
  const QStringList cards = shownOrders();
  // The archived order is left out until the archive switch is turned on.
  ASSERT_EQ(cards.size(), 2);
  const QString raf = cards.filter(QStringLiteral("Raf")).value(0);
  const QString kutu = cards.filter(QStringLiteral("Kutu")).value(0);
  EXPECT_TRUE(raf.contains(QStringLiteral("Kısmi Ödendi, Kalan: 60,00 TL, 100,00 TL"))) << raf.toStdString();
  EXPECT_TRUE(kutu.contains(QStringLiteral("Ödenmedi, 80,00 TL"))) << kutu.toStdString();
  EXPECT_FALSE(kutu.contains(QStringLiteral("Kalan")));
  EXPECT_TRUE(kutu.contains(QStringLiteral("Müşterisiz (Serbest)")));

  // The switch is clicked on its track, the way a user toggles it. The archived card that then
  // appears carries the archive badge.
  QTest::mouseClick(screen().orderArchiveSwitch()->track(), Qt::LeftButton);
  const QString eski = shownOrders().filter(QStringLiteral("Eski")).value(0);
  EXPECT_TRUE(eski.contains(QStringLiteral("Arşivde"))) << eski.toStdString();
}

TEST_F(OrdersScreenTest, TypingFiltersAndTheClearButtonBringsAllBack) {
  addOrder(QStringLiteral("Vazo"));
  addOrder(QStringLiteral("Raf"));
  OrdersScreen& page = screen();
  QLineEdit* search = page.orderSearchField()->lineEdit();
  QTest::keyClicks(search, QStringLiteral("vaz"));
  // The search only applies after typing pauses, so straight after the keystrokes both orders are
  // still listed.
  EXPECT_EQ(shownOrders().size(), 2);  // not before typing pauses
  clock_.advance(std::chrono::milliseconds(OrdersController::kSearchDelayMs));
  ASSERT_EQ(shownOrders().size(), 1);
  EXPECT_TRUE(shownOrders()[0].contains(QStringLiteral("Vazo")));
  QToolButton* clear = nullptr;
  // The line edit's clear button is found through the object name Qt gives its internal clear
  // action.
  for (QToolButton* button : search->findChildren<QToolButton*>()) {
    if (button->defaultAction() &&
        button->defaultAction()->objectName() == QStringLiteral("_q_qlineeditclearaction")) {
      clear = button;
    }
  }
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(clear, Qt::LeftButton);
  // Clearing the text also goes through the search delay before the full list returns.
  clock_.advance(std::chrono::milliseconds(OrdersController::kSearchDelayMs));
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(shownOrders().size(), 2);
}

TEST_F(OrdersScreenTest, ALongListIsHandedToTheViewInPages) {
  // The list holds kPageSize + 50 orders, so it fills one full page with 50 left for a second
  // fetch.
  for (int i = 0; i < OrderListModel::kPageSize + 50; ++i) {
    orders_->createOrder(std::nullopt, {}, QStringLiteral("Sipariş %1").arg(i));
  }
  OrdersScreen& page = screen();
  EXPECT_EQ(page.orderModel()->totalCount(), OrderListModel::kPageSize + 50);
  EXPECT_EQ(page.orderModel()->rowCount(), OrderListModel::kPageSize);
  // One fetchMore loads the remaining 50 rows. After that the model reports nothing more to fetch.
  page.orderModel()->fetchMore({});
  EXPECT_EQ(page.orderModel()->rowCount(), OrderListModel::kPageSize + 50);
  EXPECT_FALSE(page.orderModel()->canFetchMore({}));
}

TEST_F(OrdersScreenTest, AFailedLoadShowsTheMessageAndTryAgainRecovers) {
  addOrder(QStringLiteral("Vazo"));
  // The table is renamed before the screen is built, so its very first load fails and the error
  // page shows.
  db().execute(QStringLiteral("ALTER TABLE orders RENAME TO orders_aside"));
  OrdersScreen& page = screen();
  ListStatePages* pages = page.orderPages();
  EXPECT_EQ(pages->currentWidget(), pages->errorPage());
  // The error message includes the table name, so the message shows the underlying database error.
  EXPECT_TRUE(pages->errorLabel()->text().contains(QStringLiteral("orders")))
      << pages->errorLabel()->text().toStdString();
  EXPECT_EQ(pages->retryButton()->text(), QStringLiteral("Tekrar Dene"));
  db().execute(QStringLiteral("ALTER TABLE orders_aside RENAME TO orders"));
  // The retry runs after the table is back, and the list page returns with the one order.
  QTest::mouseClick(pages->retryButton(), Qt::LeftButton);
  EXPECT_EQ(pages->currentWidget(), page.orderList());
  EXPECT_EQ(shownOrders().size(), 1);
}

TEST_F(OrdersScreenTest, NewOrderIsCreatedFromTheFormAndOpensItsDetail) {
  addCustomer(QStringLiteral("Ayşe"));
  OrdersScreen& page = screen();
  QTest::mouseClick(page.newOrderButton(), Qt::LeftButton);
  auto* form = shown<OrderFormDialog>(page);
  ASSERT_NE(form, nullptr);
  // Two entries while one customer is stored, so the choice list holds one entry beside Ayşe.
  EXPECT_EQ(form->customerChoice()->count(), 2);
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  // Create without a title leaves the form open.
  EXPECT_TRUE(form->isVisible());  // no title
  // The next order number still has sequence 01 in characters 13 and 14 ("SIP-20250310-01" gives
  // "01"). That shows the rejected click stored no order.
  EXPECT_EQ(orders_->generateOrderNumber(clock_.now()).mid(13, 2), QStringLiteral("01"));
  form->titleField()->setText(QStringLiteral("Drone Parçaları"));
  // Index 1 picks Ayşe, as the customer name checked on the detail below confirms.
  form->customerChoice()->setCurrentIndex(1);
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  deliverEvents();
  auto* detail = shown<OrderDetailDialog>(page);
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->order().has_value());
  EXPECT_EQ(detail->order()->order.title, QStringLiteral("Drone Parçaları"));
  EXPECT_EQ(detail->order()->order.customerName, QStringLiteral("Ayşe"));
  ASSERT_EQ(shownOrders().size(), 1);
  EXPECT_TRUE(shownOrders()[0].contains(QStringLiteral("Drone Parçaları")));
}

TEST_F(OrdersScreenTest, KeyboardOpensTheCurrentOrder) {
  const OrderEntity order = addOrder(QStringLiteral("Vazo"));
  OrdersScreen& page = screen();
  // Return acts on the current index, so the test sets it first instead of clicking.
  page.orderList()->setCurrentIndex(page.orderModel()->index(0));
  QTest::keyClick(page.orderList(), Qt::Key_Return);
  auto* detail = shown<OrderDetailDialog>(page);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->order()->order.id, order.id);
}

TEST_F(OrdersScreenTest, ArchivingACustomerAsksAndBringingBackDoesNot) {
  const CustomerEntity ayse = addCustomer(QStringLiteral("Ayşe"));
  OrdersScreen& page = screen();
  page.tabs()->setCurrentIndex(1);
  deliverEvents();
  ASSERT_EQ(page.customerModel()->rowCount(), 1);
  // Archiving an active customer asks first, and nothing is stored until the dialog's button is
  // pressed.
  clickCustomerAction(0, CustomerCardDelegate::Action::archive);
  auto* ask = shown<PlivanDialog>(page);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->title(), QStringLiteral("Müşteriyi Arşive Al"));
  EXPECT_EQ(ask->message(),
            QStringLiteral("Ayşe arşive alınacaktır. Verileri ve siparişleri silinmez, korunur."));
  QTest::mouseClick(button(*ask, QStringLiteral("Arşive Al")), Qt::LeftButton);
  deliverEvents();
  EXPECT_TRUE(CustomerRepository(db(), clock_).getById(ayse.id)->isArchived());
  // The archived customer leaves the list because archived customers are hidden while the switch
  // is off.
  EXPECT_EQ(page.customerModel()->rowCount(), 0);

  QTest::mouseClick(page.customerArchiveSwitch()->track(), Qt::LeftButton);
  ASSERT_EQ(page.customerModel()->rowCount(), 1);
  EXPECT_TRUE(page.customerModel()->index(0).data().toString().contains(QStringLiteral("Arşivli")));
  // For an archived customer the same action restores it at once, with no dialog, as the two
  // checks after it show.
  clickCustomerAction(0, CustomerCardDelegate::Action::archive);
  EXPECT_EQ(shown<PlivanDialog>(page), nullptr);
  EXPECT_FALSE(CustomerRepository(db(), clock_).getById(ayse.id)->isArchived());
}

TEST_F(OrdersScreenTest, EditingACustomerFromItsCardClearsAnEmptiedPhone) {
  const CustomerEntity ayse = addCustomer(QStringLiteral("Ayşe"), QStringLiteral("0532 111 22 33"));
  addOrder(QStringLiteral("Vazo"), ayse.id, 100, OrderStatus::delivered);
  addOrder(QStringLiteral("Saksı"), ayse.id, 50, OrderStatus::cancelled);
  OrdersScreen& page = screen();
  page.tabs()->setCurrentIndex(1);
  deliverEvents();
  EXPECT_TRUE(page.customerModel()->index(0).data().toString().endsWith(
      QStringLiteral("2 Sipariş • Toplam 150,00 TL")));
  clickCustomerAction(0, CustomerCardDelegate::Action::edit);
  auto* form = shown<CustomerFormDialog>(page);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->phoneField()->text(), QStringLiteral("0532 111 22 33"));
  // The phone is emptied in the form. Saving must erase it from the row and from the card, not
  // keep the old number.
  form->phoneField()->setText(QString());
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  deliverEvents();
  EXPECT_FALSE(CustomerRepository(db(), clock_).getById(ayse.id)->phone.has_value());
  EXPECT_FALSE(page.customerModel()->index(0).data().toString().contains(QStringLiteral("0532")));
}

// Without a mouse: Enter edits the current customer, the menu key offers all three actions.
TEST_F(OrdersScreenTest, KeyboardReachesTheCustomerActions) {
  addCustomer(QStringLiteral("Ayşe"));
  OrdersScreen& page = screen();
  page.tabs()->setCurrentIndex(1);
  deliverEvents();
  QListView* list = page.customerList();
  list->setCurrentIndex(page.customerModel()->index(0));
  QTest::keyClick(list, Qt::Key_Return);
  auto* form = shown<CustomerFormDialog>(page);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->nameField()->text(), QStringLiteral("Ayşe"));
  // The form is closed without saving, so the menu test below starts with no dialog open.
  form->reject();
  deliverEvents();

  // The signal is emitted directly at the current row's centre, which is what the menu key would
  // request.
  emit list->customContextMenuRequested(list->visualRect(list->currentIndex()).center());
  auto* menu = page.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList actions;
  for (QAction* action : menu->actions()) actions << action->text();
  EXPECT_EQ(actions, (QStringList{u"Düzenle"_s, u"Arşive Al"_s, u"Bu Müşteriye Sipariş Aç"_s}));
  // The third action opens the order form with this row's customer already chosen.
  menu->actions().at(2)->trigger();
  auto* orderForm = shown<OrderFormDialog>(page);
  ASSERT_NE(orderForm, nullptr);
  EXPECT_EQ(orderForm->customerChoice()->currentText(), QStringLiteral("Ayşe"));
}

TEST_F(OrdersScreenTest, NewOrderFromACustomerCardPreselectsTheCustomer) {
  addCustomer(QStringLiteral("Ayşe"));
  addCustomer(QStringLiteral("Mehmet"));
  OrdersScreen& page = screen();
  page.tabs()->setCurrentIndex(1);
  deliverEvents();
  // Row 1 is the second card. The form opening with Mehmet shows the click's row decides the
  // customer.
  clickCustomerAction(1, CustomerCardDelegate::Action::newOrder);
  auto* form = shown<OrderFormDialog>(page);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->customerChoice()->currentText(), QStringLiteral("Mehmet"));
}

TEST_F(OrdersScreenTest, ASyncReloadsTheOpenScreen) {
  screen();
  EXPECT_EQ(shownOrders().size(), 0);
  // Rows a sync wrote arrive through a connection of their own: only the notifier tells.
  auto other = SqliteDatabase::open(db().path());
  OrderService(*other, clock_).createOrder(std::nullopt, {}, QStringLiteral("Uzaktan"));
  deliverEvents();
  // Delivering events alone does not reload: the write on the other connection goes unnoticed.
  EXPECT_EQ(shownOrders().size(), 0);
  // The notifier is the only signal the screen gets about this write, and after it the new order
  // shows.
  syncNotifier_.notify();
  deliverEvents();
  ASSERT_EQ(shownOrders().size(), 1);
  EXPECT_TRUE(shownOrders()[0].contains(QStringLiteral("Uzaktan")));
}

TEST_F(OrdersScreenTest, EveryControlHasAName) {
  addCustomer(QStringLiteral("Ayşe"));
  addOrder(QStringLiteral("Vazo"));
  OrdersScreen& page = screen();
  // Each tab and dialog is checked in turn, and the lower bounds make sure the check really found
  // controls.
  EXPECT_GE(expectNamedControls(page), 5);
  page.tabs()->setCurrentIndex(1);
  EXPECT_GE(expectNamedControls(page), 4);
  page.openNewOrder();
  EXPECT_GT(expectNamedControls(*shown<OrderFormDialog>(page)), 6);
  page.openCustomerForm();
  EXPECT_GE(expectNamedControls(*shown<CustomerFormDialog>(page)), 7);
}

TEST_F(OrdersScreenTest, AddButtonsShortenOnNarrowWindows) {
  // 700 px keeps the full texts, while 699 px shortens both buttons to "Ekle".
  for (const auto& [width, orderText, customerText] :
       {std::tuple{700, "Yeni Sipariş", "Yeni Müşteri"}, std::tuple{699, "Ekle", "Ekle"}}) {
    // The screen is rebuilt for each width, because screen() uses the width only when it creates
    // the screen.
    screen_.reset();
    OrdersScreen& page = screen(width);
    EXPECT_EQ(page.newOrderButton()->text(), QString::fromUtf8(orderText)) << width;
    EXPECT_EQ(page.newCustomerButton()->text(), QString::fromUtf8(customerText)) << width;
  }
}

}  // namespace
}  // namespace plivan
