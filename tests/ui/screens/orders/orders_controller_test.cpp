/*
 * Drives OrdersController directly, with no screen, over the fixture's database file and test
 * clock. Each test stores orders or customers through the fixture or the services. It then sets
 * the controller's filter, search and archive switches, reloads, and compares the lists, error
 * texts and stored rows with what it expects. The controller is built on first use, so rows stored
 * before that call are already in the database when it reads. The search delay is tested by moving
 * the test clock, not by waiting.
 */
#include "ui/screens/orders/orders_controller.h"

#include "core/order/order_status.h"
#include "data/repositories/customer_repository.h"
#include "orders_fixture.h"

#include <QSignalSpy>

#include <chrono>

namespace plivan {
namespace {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

class OrdersControllerTest : public test::OrdersFixture {
 protected:
  // Builds the controller on first call over the fixture's database and clock, then returns the
  // same instance for the rest of the test.
  OrdersController& controller() {
    if (!controller_) controller_ = std::make_unique<OrdersController>(db(), clock_);
    return *controller_;
  }
  // Sorts the titles of the loaded orders so that each comparison holds whatever order the
  // controller returns them in.
  QStringList titles() {
    QStringList shown;
    for (const OrderEntity& order : controller().orders()) shown << order.title;
    shown.sort();
    return shown;
  }
  std::unique_ptr<OrdersController> controller_;
};

// A search ignores the status filter; the archived switch applies to every variant.
TEST_F(OrdersControllerTest, FiltersSearchAndArchivedSwitchChooseTheOrders) {
  // Four orders: two non-archived drone orders in different statuses, one archived drone order and
  // one cancelled order. Between them they cover each branch of the cases below.
  addOrder(QStringLiteral("Drone gövdesi"), std::nullopt, 100, OrderStatus::delivered);
  addOrder(QStringLiteral("Drone pervane"), std::nullopt, 50, OrderStatus::quote);
  const OrderEntity archived =
      addOrder(QStringLiteral("Drone kolu"), std::nullopt, 70, OrderStatus::delivered);
  // Archived after creation, so only the cases with the archived switch on list this order.
  orders_->archiveOrder(archived.id);
  addOrder(QStringLiteral("Vazo"), std::nullopt, 30, OrderStatus::cancelled);

  struct Case {
    const char* search;
    QString status;
    bool archived;
    QStringList expected;
  };
  // Traced example: "drone" with the delivered filter still yields both non-archived drone orders,
  // including the quote one, because a search overrides the status filter. "  drone  " with
  // cancelled and archived on yields all three drone orders, since the search is trimmed and the
  // status is ignored.
  const Case cases[] = {
      {"", OrdersController::allStatuses, false, {u"Drone gövdesi"_s, u"Drone pervane"_s, u"Vazo"_s}},
      {"",
       OrdersController::allStatuses,
       true,
       {u"Drone gövdesi"_s, u"Drone kolu"_s, u"Drone pervane"_s, u"Vazo"_s}},
      {"", OrderStatus::delivered, false, {u"Drone gövdesi"_s}},
      {"", OrderStatus::delivered, true, {u"Drone gövdesi"_s, u"Drone kolu"_s}},
      {"", OrderStatus::confirmed, false, {}},
      {"drone", OrderStatus::delivered, false, {u"Drone gövdesi"_s, u"Drone pervane"_s}},
      {"  drone  ", OrderStatus::cancelled, true, {u"Drone gövdesi"_s, u"Drone kolu"_s, u"Drone pervane"_s}},
      {"vazo", OrdersController::allStatuses, false, {u"Vazo"_s}},
      {"yok", OrdersController::allStatuses, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " / " + c.status.toStdString());
    // All three inputs are set on every pass, so no case inherits a value from the case before it.
    controller().setShowArchivedOrders(c.archived);
    controller().setStatusFilter(c.status);
    controller().setOrderSearch(QString::fromUtf8(c.search));
    // Called explicitly so the case does not depend on the search delay or on the setters
    // reloading by themselves.
    controller().reloadOrders();
    EXPECT_EQ(titles(), c.expected);
    EXPECT_TRUE(controller().ordersError().isEmpty());
    // The expected flag is worked out here from the case: true when the trimmed search is
    // non-empty or a status other than allStatuses is chosen. The archived switch plays no part in
    // it.
    EXPECT_EQ(controller().ordersFiltered(),
              !QString::fromUtf8(c.search).trimmed().isEmpty() || c.status != OrdersController::allStatuses);
  }
}

// Typing reloads once the typing pauses, not on every keystroke.
TEST_F(OrdersControllerTest, SearchReloadsOncePerPauseInTyping) {
  addOrder(QStringLiteral("Anahtarlık"));
  addOrder(QStringLiteral("Vazo"));
  controller().reloadAll();
  QSignalSpy reloads(&controller(), &OrdersController::ordersChanged);
  // Each keystroke comes 1 ms before the delay would expire. A reload that fired on each
  // keystroke, or a delay that did not restart, would show up in the count below.
  for (const QString& typed : {u"v"_s, u"va"_s, u"vaz"_s, u"vazo"_s}) {
    controller().setOrderSearch(typed);
    clock_.advance(std::chrono::milliseconds(OrdersController::kSearchDelayMs - 1));
  }
  EXPECT_EQ(reloads.count(), 0);
  // At this point exactly kSearchDelayMs has passed since the last keystroke. One reload fires,
  // for the final text "vazo".
  clock_.advance(1ms);
  EXPECT_EQ(reloads.count(), 1);
  EXPECT_EQ(titles(), QStringList{QStringLiteral("Vazo")});
}

TEST_F(OrdersControllerTest, CustomerSearchFindsByPhoneWithEveryOrderCounted) {
  const CustomerEntity ayse = addCustomer(QStringLiteral("Ayşe Yılmaz"), QStringLiteral("0532 111 22 33"));
  addCustomer(QStringLiteral("Mehmet Kaya"), QStringLiteral("0544 999 88 77"));
  addOrder(QStringLiteral("Vazo"), ayse.id, 100, OrderStatus::delivered);
  const OrderEntity old = addOrder(QStringLiteral("Saksı"), ayse.id, 50, OrderStatus::cancelled);
  orders_->archiveOrder(old.id);

  // "111 22" is a fragment from the middle of the stored phone "0532 111 22 33", so this search
  // matches on a part of the number.
  controller().setCustomerSearch(QStringLiteral("111 22"));
  controller().reloadCustomers();
  ASSERT_EQ(controller().customers().size(), 1u);
  const CustomerWithOrders& found = controller().customers().front();
  EXPECT_EQ(found.customer.name, QStringLiteral("Ayşe Yılmaz"));
  // The archived, cancelled order still counts: 2 orders, and 100 + 50 = 150.
  EXPECT_EQ(found.totalOrderCount(), 2);
  EXPECT_DOUBLE_EQ(found.totalOrdersAmount(), 150.0);

  // A search of spaces only is treated as empty, so both customers come back.
  controller().setCustomerSearch(QStringLiteral("   "));
  controller().reloadCustomers();
  EXPECT_EQ(controller().customers().size(), 2u);
}

TEST_F(OrdersControllerTest, ArchivedCustomersShowOnlyWithTheSwitch) {
  const CustomerEntity gone = addCustomer(QStringLiteral("Eski Müşteri"));
  addCustomer(QStringLiteral("Yeni Müşteri"));
  controller().archiveCustomer(gone.id);
  // The size is read right after the setter with no reload call, so the test expects the setter to
  // bring the list up to date itself.
  for (bool archived : {false, true}) {
    controller().setShowArchivedCustomers(archived);
    EXPECT_EQ(controller().customers().size(), archived ? 2u : 1u);
  }
  controller().unarchiveCustomer(gone.id);
  controller().setShowArchivedCustomers(false);
  EXPECT_EQ(controller().customers().size(), 2u);
}

// A user who empties a field expects it emptied: the stored value does not come back.
TEST_F(OrdersControllerTest, EditingACustomerClearsTheFieldsLeftBlank) {
  // Starts with every optional field filled, so clearing one field has a stored value to remove.
  CustomerEntity stored = customers_->createCustomer({.name = QStringLiteral("Ayşe"),
                                                      .phone = QStringLiteral("0532 111 22 33"),
                                                      .email = QStringLiteral("ayse@ornek.com"),
                                                      .address = QStringLiteral("Kadıköy, İstanbul"),
                                                      .notes = QStringLiteral("Hızlı teslim ister")});
  enum Field { phone, email, address, notes };
  // Each pass clears one field and fills the other three. The field cleared in the previous pass
  // is therefore filled again, and the stored value from the pass before is what gets edited.
  for (Field cleared : {phone, email, address, notes}) {
    SCOPED_TRACE(static_cast<int>(cleared));
    CustomerFormValues values{.name = QStringLiteral("Ayşe Demir"),
                              .phone = QStringLiteral("0555 000 00 00"),
                              .email = QStringLiteral("ayse@demir.com"),
                              .address = QStringLiteral("Üsküdar"),
                              .notes = QStringLiteral("Yeni not")};
    if (cleared == phone) values.phone.reset();
    if (cleared == email) values.email.reset();
    if (cleared == address) values.address.reset();
    if (cleared == notes) values.notes.reset();
    // The reset field is passed as nullopt. The check below expects that to erase the stored
    // value, not to keep it.
    controller().updateCustomer(stored, values);
    const CustomerEntity read = CustomerRepository(db(), clock_).getById(stored.id).value();
    EXPECT_EQ(read.name, QStringLiteral("Ayşe Demir"));
    EXPECT_EQ(read.phone.has_value(), cleared != phone);
    EXPECT_EQ(read.email.has_value(), cleared != email);
    EXPECT_EQ(read.address.has_value(), cleared != address);
    EXPECT_EQ(read.notes.has_value(), cleared != notes);
    // The next pass must edit from the row as it is stored now, not from the original entity.
    stored = read;
  }
}

TEST_F(OrdersControllerTest, AFailedLoadKeepsTheMessageUntilARetrySucceeds) {
  addOrder(QStringLiteral("Vazo"));
  addCustomer(QStringLiteral("Ayşe"));
  // Renaming the table makes every read of orders fail while leaving the data in place, so it can
  // be renamed back later.
  db().execute(QStringLiteral("ALTER TABLE orders RENAME TO orders_aside"));
  controller().reloadAll();
  EXPECT_FALSE(controller().ordersError().isEmpty());
  EXPECT_FALSE(controller().customersError().isEmpty());
  EXPECT_TRUE(controller().orders().empty());

  // The retry uses the same controller: the errors set by the failed load must be cleared by a
  // successful reload alone.
  db().execute(QStringLiteral("ALTER TABLE orders_aside RENAME TO orders"));
  controller().reloadAll();
  EXPECT_TRUE(controller().ordersError().isEmpty());
  EXPECT_TRUE(controller().customersError().isEmpty());
  EXPECT_EQ(controller().orders().size(), 1u);
  EXPECT_EQ(controller().customers().size(), 1u);
}

// An order added from another screen (its own service on the same database) shows up.
TEST_F(OrdersControllerTest, WritesFromAnywhereReloadTheLists) {
  controller().reloadAll();
  EXPECT_TRUE(controller().orders().empty());
  // A separate service on the same database, so the controller only hears of this write through
  // whatever change notice the service sends.
  OrderService elsewhere(db(), clock_);
  elsewhere.createOrder(std::nullopt, {}, QStringLiteral("Geçmişten gelen"));
  CustomerService(db(), clock_).createCustomer({.name = QStringLiteral("Yeni")});
  // The controller picks up both writes only once the queued events are delivered.
  deliverEvents();
  EXPECT_EQ(titles(), QStringList{QStringLiteral("Geçmişten gelen")});
  EXPECT_EQ(controller().customers().size(), 1u);
}

TEST_F(OrdersControllerTest, CreatesTheOrderTheFormDescribes) {
  const CustomerEntity ayse = addCustomer(QStringLiteral("Ayşe"));
  // The title carries spaces around it; the stored title is expected trimmed.
  const OrderWithItems created = controller().createOrder({.customerId = ayse.id,
                                                           .title = QStringLiteral("  Fikstür  "),
                                                           .orderDate = LocalDateTime(2025, 3, 10, 9),
                                                           .deliveryDate = LocalDateTime(2025, 3, 13),
                                                           .notes = QStringLiteral("Kargo ile")});
  const OrderEntity stored = reload(created.order.id);
  EXPECT_EQ(stored.title, QStringLiteral("Fikstür"));
  EXPECT_EQ(stored.customerName, QStringLiteral("Ayşe"));
  EXPECT_EQ(stored.orderDate, LocalDateTime(2025, 3, 10, 9));
  EXPECT_EQ(stored.deliveryDate, LocalDateTime(2025, 3, 13));
  EXPECT_EQ(stored.notes, QStringLiteral("Kargo ile"));
  // The order number takes its date part from orderDate (10 March 2025), not from the test clock.
  // The sequence is 01 because this is the first order of that day.
  EXPECT_TRUE(stored.orderNumber.startsWith(QStringLiteral("SIP-20250310-01")));
}

}  // namespace
}  // namespace plivan
