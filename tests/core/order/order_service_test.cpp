/*
 * Tests OrderService against a real database: status workflow rules, day-scoped order numbers,
 * order creation and item totals with half-away-from-zero rounding, payment status, returning
 * filament on cancellation, and the free-item cost formula. OrderServiceTest builds a new service
 * on every call over the fixture's shared database and clock. Each check therefore reads state
 * that earlier calls wrote to the database, usually by re-reading the row through OrderRepository.
 * errorOf turns a thrown PlivanError into its message, so expectations compare the exact
 * user-facing text, and an empty result means the call succeeded.
 */
#include "core/order/order_service.h"

#include "core/order/order_status.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/stock_movement_repository.h"
#include "order_test_support.h"

#include <QRegularExpression>

namespace plivan::test {
namespace {

class OrderServiceTest : public ServiceDbTest {
 protected:
  // Returns a new OrderService on each call; nothing is kept in the service between calls, so
  // whatever a test checks across calls must come from the database.
  OrderService service() { return OrderService(*db_, clock_); }
  // Re-reads the stored row rather than the copy a service call returned, which shows the change
  // was persisted; it assumes the id exists and dereferences the result without a check.
  OrderEntity order(const QString& id) { return *OrderRepository(*db_, clock_).getById(id); }
  // Creates an order with no customer and no items, then adds one item of quantity 1, unit cost 0
  // and unit price `price`, so newOrder() yields an order totalling 100; a price of 0 or below
  // leaves the order empty.
  QString newOrder(double price = 100) {
    const QString id = service().createOrder(std::nullopt, {}, QStringLiteral("Sipariş")).order.id;
    if (price > 0) service().addOrderItem(QStringLiteral("Kalem"), id, 1, 0, price);
    return id;
  }
  // Runs the call and returns the PlivanError message it threw, or an empty string if it returned
  // normally; other exception types are not caught and fail the test.
  template <typename F>
  QString errorOf(F&& call) {
    try {
      call();
    } catch (const PlivanError& e) {
      return e.message();
    }
    return {};
  }
};

// Checks canTransition over every pair of known statuses: a pair is expected to pass only when it
// stays on the same status or appears in `allowed`.
TEST_F(OrderServiceTest, StatusLabelsAndTransitions) {
  const QString q = OrderStatus::quote, c = OrderStatus::confirmed, p = OrderStatus::inProduction,
                d = OrderStatus::delivered, x = OrderStatus::cancelled;
  // The nine permitted moves; delivered orders can still be cancelled, and a cancelled order can
  // be reopened as quote or confirmed.
  const QString allowed[][2] = {{q, c}, {q, x}, {c, p}, {c, x}, {p, d}, {p, x}, {d, x}, {x, q}, {x, c}};
  for (const QString& from : OrderStatus::values()) {
    for (const QString& to : OrderStatus::values()) {
      bool expected = from == to;
      for (const auto& pair : allowed) expected = expected || (pair[0] == from && pair[1] == to);
      EXPECT_EQ(OrderStatus::canTransition(from, to), expected)
          << from.toStdString() << "->" << to.toStdString();
    }
  }
  // An unknown status may stay on itself but cannot move to a known one.
  EXPECT_TRUE(OrderStatus::canTransition(QStringLiteral("odd"), QStringLiteral("odd")));
  EXPECT_FALSE(OrderStatus::canTransition(QStringLiteral("odd"), q));
  EXPECT_EQ(OrderStatus::getLabel(p), QStringLiteral("Baskıda"));
  // getLabel falls back to the raw value when the status is unknown.
  EXPECT_EQ(OrderStatus::getLabel(QStringLiteral("odd")), QStringLiteral("odd"));
}

TEST_F(OrderServiceTest, OrderNumbersCountTheDayIncludingArchived) {
  const LocalDateTime day(2025, 3, 14, 10, 0);
  const QRegularExpression form(QStringLiteral("^SIP-20250314-(\\d{2,})[0-9A-HJ-NP-Z]{2}$"));
  QStringList numbers;
  for (int i = 0; i < 3; ++i) {
    const auto created = service().createOrder(std::nullopt, {}, QStringLiteral("T"), {.orderDate = day});
    numbers << created.order.orderNumber;
    // The first order is archived, yet the second and third must still get sequences 02 and 03, so
    // archived orders count toward the day.
    if (i == 0) service().archiveOrder(created.order.id);
  }
  // An order on the following day must not raise the count for the 14th.
  service().createOrder(std::nullopt, {}, QStringLiteral("T"), {.orderDate = LocalDateTime(2025, 3, 15)});
  for (int i = 0; i < 3; ++i) {
    const auto match = form.match(numbers[i]);
    ASSERT_TRUE(match.hasMatch()) << numbers[i].toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("0%1").arg(i + 1));
  }
  // Three orders on the 14th, one of them archived, give 04 as the next sequence; the order on the
  // 15th is not counted.
  EXPECT_TRUE(service().generateOrderNumber(day).startsWith(QStringLiteral("SIP-20250314-04")));
}

TEST_F(OrderServiceTest, CreateOrderChecksTitleAndTotalsItems) {
  // A title of only spaces is rejected, and the empty repository afterwards shows that no order
  // row was written before the check.
  EXPECT_EQ(errorOf([&] { service().createOrder(std::nullopt, {}, QStringLiteral("   ")); }),
            QStringLiteral("Sipariş başlığı boş olamaz."));
  EXPECT_TRUE(OrderRepository(*db_, clock_).getAll(true).empty());

  CustomerEntity customer;
  customer.id = QStringLiteral("cust_1_1");
  customer.name = QStringLiteral("Ayşe");
  CustomerRepository(*db_, clock_).insert(customer);
  // make takes the unit price before the unit cost, while addOrderItem takes the cost first. An
  // empty id is replaced by a generated "item_" id, a given id such as "keep" is stored unchanged,
  // and the order id is filled in on insert.
  std::vector<OrderItemEntity> items{
      OrderItemEntity::make(clock_.now(), {}, {}, QStringLiteral("A"), 3, 10.005, 2.5),
      OrderItemEntity::make(clock_.now(), QStringLiteral("keep"), {}, QStringLiteral("B"), 1, 0.1, 0)};
  // The title loses its surrounding spaces and notes made only of spaces are stored as absent.
  // totalCost is 3 × 2.5 + 1 × 0 = 7.5.
  const auto created = service().createOrder(QStringLiteral("cust_1_1"), items, QStringLiteral(" Vazo "),
                                             {.notes = QStringLiteral("  ")});
  EXPECT_EQ(created.order.title, QStringLiteral("Vazo"));
  // The customer's name is copied onto the order when the order is created.
  EXPECT_EQ(created.order.customerName, QStringLiteral("Ayşe"));
  EXPECT_FALSE(created.order.notes.has_value());
  EXPECT_EQ(created.order.totalPrice, 30.12);  // 30.015 + 0.1, rounded once
  EXPECT_EQ(created.order.totalCost, 7.5);
  ASSERT_TRUE(created.customer.has_value());
  const auto stored = *service().getOrderWithItems(created.order.id);
  ASSERT_EQ(stored.items.size(), 2u);
  EXPECT_TRUE(stored.items[0].id.startsWith(QStringLiteral("item_")));
  EXPECT_EQ(stored.items[1].id, QStringLiteral("keep"));
  EXPECT_EQ(stored.items[0].orderId, created.order.id);
  EXPECT_EQ(stored.order.status, OrderStatus::quote);
  EXPECT_EQ(stored.order.paymentStatus, PaymentStatus::unpaid);

  // An unknown customer id is stored as given without an error, and no name is filled in.
  const auto ghost = service().createOrder(QStringLiteral("cust_gone"), {}, QStringLiteral("X"));
  EXPECT_EQ(ghost.order.customerId, QStringLiteral("cust_gone"));
  EXPECT_FALSE(ghost.order.customerName.has_value());
  EXPECT_FALSE(service().getOrderWithItems(QStringLiteral("ord_none")).has_value());
}

TEST_F(OrderServiceTest, ItemsRoundHalfAwayAndKeepOrderTotals) {
  const QString id = newOrder(0);
  // Arguments are description, order, quantity, unit cost and unit price: 3 × 10.005 = 30.015
  // rounds half away from zero to 30.02, and 3 × 1.005 = 3.015 rounds to 3.02.
  const auto item = service().addOrderItem(QStringLiteral(" Vida "), id, 3, 1.005, 10.005);
  EXPECT_EQ(item.totalPrice, 30.02);
  EXPECT_EQ(item.totalCost, 3.02);
  EXPECT_EQ(item.description, QStringLiteral("Vida"));
  EXPECT_EQ(order(id).totalPrice, 30.02);

  OrderItemEntity edited = item;
  edited.quantity = 2;
  // After the update the order totals are recomputed from the stored item: 2 × 10.005 = 20.01 and
  // 2 × 1.005 = 2.01.
  service().updateOrderItem(id, edited);
  EXPECT_EQ(order(id).totalPrice, 20.01);
  EXPECT_EQ(order(id).totalCost, 2.01);

  // A quantity of 0 is rejected, and so is adding an item to an order that does not exist.
  EXPECT_EQ(errorOf([&] { service().addOrderItem(QStringLiteral("x"), id, 0, 0, 1); }),
            QStringLiteral("Kalem adedi 0 veya negatif olamaz."));
  EXPECT_EQ(errorOf([&] { service().addOrderItem(QStringLiteral("x"), QStringLiteral("ord_x"), 1, 0, 1); }),
            QStringLiteral("Sipariş bulunamadı: ord_x"));
}

TEST_F(OrderServiceTest, PrintJobRiskCostFillsAZeroUnitCost) {
  PrintJobEntity job;
  job.id = QStringLiteral("1740000000000001");
  job.jobName = QStringLiteral("Vazo");
  job.riskCost = 42.5;
  PrintJobRepository(*db_, clock_).insert(job);
  const QString id = newOrder(0);
  // A unit cost of 0 with a linked print job takes that job's riskCost of 42.5.
  EXPECT_EQ(service().addOrderItem(QStringLiteral("a"), id, 2, 0, 80, {.printJobId = job.id}).unitCost, 42.5);
  // A non-zero unit cost is kept even when a job is linked, and an unknown job id leaves the cost
  // at 0.
  EXPECT_EQ(service().addOrderItem(QStringLiteral("b"), id, 1, 7, 80, {.printJobId = job.id}).unitCost, 7);
  EXPECT_EQ(
      service().addOrderItem(QStringLiteral("c"), id, 1, 0, 80, {.printJobId = QStringLiteral("x")}).unitCost,
      0);
  // 2 × 42.5 + 1 × 7 + 1 × 0 = 92.
  EXPECT_EQ(order(id).totalCost, 92);
}

TEST_F(OrderServiceTest, PaymentsDeriveTheStatus) {
  const QString id = newOrder(100);
  struct Step {
    double amount;
    QString status;
    double paid;
    double remaining;
  };
  // For an order of 100, paying 40 gives partiallyPaid with 60 left, paying 60 more gives paid,
  // and overpaying 10 stores 110 while the remainder stays at 0.
  const Step steps[] = {{40, PaymentStatus::partiallyPaid, 40, 60},
                        {60, PaymentStatus::paid, 100, 0},
                        {10, PaymentStatus::paid, 110, 0}};
  for (const Step& s : steps) {
    const OrderEntity updated = service().recordPayment(id, s.amount);
    EXPECT_EQ(updated.paymentStatus, s.status);
    EXPECT_EQ(order(id).paidAmount, s.paid);
    EXPECT_EQ(order(id).remainingPayment(), s.remaining);
  }
  // Zero and negative payment amounts are both rejected with the same message.
  for (double bad : {0.0, -5.0}) {
    EXPECT_EQ(errorOf([&] { service().recordPayment(id, bad); }),
              QStringLiteral("Ödeme tutarı 0'dan büyük olmalıdır."));
  }
  EXPECT_EQ(errorOf([&] { service().recordPayment(QStringLiteral("ord_x"), 5); }),
            QStringLiteral("Sipariş bulunamadı: ord_x"));
  // Removing the only item drops the total to 0 while 110 stays paid; with that zero total the
  // expected payment status is partiallyPaid.
  const auto items = service().getOrderWithItems(id)->items;
  service().removeOrderItem(id, items.at(0).id);
  EXPECT_EQ(order(id).totalPrice, 0);
  EXPECT_EQ(order(id).paymentStatus, PaymentStatus::partiallyPaid);
}

TEST_F(OrderServiceTest, StatusChangesFollowTheWorkflow) {
  const QString id = newOrder();
  // The message names both statuses by their labels, not by their stored values.
  EXPECT_EQ(errorOf([&] { service().updateOrderStatus(id, OrderStatus::delivered); }),
            QStringLiteral("Geçersiz sipariş durum geçişi: \"Teklif\" -> \"Teslim Edildi\" yapılamaz."));
  EXPECT_THROW(service().updateOrderStatus(id, OrderStatus::delivered), InvalidOrderStateTransitionException);
  // Walks the workflow: quote to quote is allowed as a no-op, then confirmed, in production,
  // delivered, cancelled, and finally a reopen to confirmed.
  for (const QString& s : {OrderStatus::quote, OrderStatus::confirmed, OrderStatus::inProduction,
                           OrderStatus::delivered, OrderStatus::cancelled, OrderStatus::confirmed}) {
    EXPECT_EQ(service().updateOrderStatus(id, s).status, s);
    EXPECT_EQ(order(id).status, s);
  }
  // After the reopen the order is cancelled again, so moving straight to in production must fail.
  service().updateOrderStatus(id, OrderStatus::cancelled);
  EXPECT_THROW(service().updateOrderStatus(id, OrderStatus::inProduction),
               InvalidOrderStateTransitionException);
  EXPECT_EQ(errorOf([&] { service().updateOrderStatus(QStringLiteral("ord_x"), OrderStatus::quote); }),
            QStringLiteral("Sipariş bulunamadı: ord_x"));
  // Archiving only sets the flag; the status stays cancelled.
  service().archiveOrder(id);
  EXPECT_TRUE(order(id).isArchived);
  EXPECT_EQ(order(id).status, OrderStatus::cancelled);
  service().unarchiveOrder(id);
  EXPECT_FALSE(order(id).isArchived);
}

TEST_F(OrderServiceTest, CancellingReturnsEachJobsFilamentOnce) {
  StockService stock(*db_, clock_);
  // Consumes 30 g of the new spool under job1; the full 1000 g afterwards shows that the spool
  // started at 1000 g.
  const QString spool = stock.createSpool({.materialId = QStringLiteral("m")}).spool.id;
  stock.recordPrintJobUsage(QStringLiteral("Vazo"), QStringLiteral("job1"), {{spool, 30}});
  const QString id = newOrder(0);
  // Both items point at the same print job, so a return per item would give back 60 g.
  service().addOrderItem(QStringLiteral("a"), id, 1, 1, 10, {.printJobId = QStringLiteral("job1")});
  service().addOrderItem(QStringLiteral("b"), id, 1, 1, 10, {.printJobId = QStringLiteral("job1")});
  // The third argument asks for the linked jobs' filament to be returned; the 30 g comes back
  // once, adding one movement.
  service().updateOrderStatus(id, OrderStatus::cancelled, true);
  StockMovementRepository movements(*db_, clock_);
  EXPECT_EQ(movements.getRemainingGrams(spool), 1000);
  EXPECT_EQ(movements.getAllForSpool(spool).size(), 3u);
  // Reopening and cancelling again with the return flag must not add a second return for the same
  // job.
  service().updateOrderStatus(id, OrderStatus::confirmed);
  service().updateOrderStatus(id, OrderStatus::cancelled, true);
  EXPECT_EQ(movements.getAllForSpool(spool).size(), 3u);
}

TEST_F(OrderServiceTest, FreeItemCostCarriesTheKdvOfThePrice) {
  struct Case {
    bool kdv;
    double cost, price, rate, expected;
  };
  // The KDV already included in the price is added to the cost: 120 − 120 / 1.2 = 20, so 50 + 20 =
  // 70; 1 + (10 − 10 / 1.18) ≈ 2.5254 rounds to 2.53. With no KDV, a zero price or a zero rate,
  // the cost is returned unchanged.
  const Case cases[] = {{true, 50, 120, 0.20, 70},
                        {true, 50, 0, 0.20, 50},
                        {false, 50, 120, 0.20, 50},
                        {true, 50, 120, 0, 50},
                        {true, 1, 10, 0.18, 2.53}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(OrderService::calculateFreeItemUnitCost(c.kdv, c.cost, c.price, c.rate), c.expected)
        << c.price << " " << c.rate;
  }
}

}  // namespace
}  // namespace plivan::test
