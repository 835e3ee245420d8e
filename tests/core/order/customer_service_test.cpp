/*
 * Checks CustomerService against a test database: creating and updating customers with trimmed
 * names, searching and archiving them, and listing customers with their orders. Orders are made
 * through OrderService on the same database, so the customer lists read what that service stored.
 * The last test compares the list built for all customers at once with the per-customer lookup.
 */
#include "core/order/customer_service.h"

#include "core/order/order_service.h"
#include "core/order/order_status.h"
#include "order_test_support.h"

namespace plivan::test {
namespace {

class CustomerServiceTest : public ServiceDbTest {
 protected:
  // A fresh service is built on each call, on the shared database and clock, so every state the
  // tests read lives in the database.
  CustomerService service() { return CustomerService(*db_, clock_); }
  QStringList names(const std::vector<CustomerEntity>& list) {
    QStringList out;
    for (const auto& c : list) out << c.name;
    return out;
  }
};

TEST_F(CustomerServiceTest, CreateTrimsAndRejectsBlankNames) {
  // A null name and a whitespace-only name are both refused with the same message, and nothing is
  // stored.
  for (const QString& blank : {QString(), QStringLiteral("   ")}) {
    try {
      service().createCustomer({.name = blank});
      ADD_FAILURE() << "blank name accepted";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Müşteri adı boş olamaz."));
    }
  }
  EXPECT_TRUE(service().getCustomers(true).empty());

  // Name and email are trimmed, a phone of only spaces is stored as absent, the id gets the
  // "cust_" prefix and the status starts as active.
  const CustomerEntity created = service().createCustomer({.name = QStringLiteral("  Ayşe Yılmaz "),
                                                           .phone = QStringLiteral("   "),
                                                           .email = QStringLiteral(" a@b.co ")});
  EXPECT_TRUE(created.id.startsWith(QStringLiteral("cust_")));
  const auto stored = service().getCustomerWithOrders(created.id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->customer.name, QStringLiteral("Ayşe Yılmaz"));
  EXPECT_FALSE(stored->customer.phone.has_value());
  EXPECT_EQ(stored->customer.email, QStringLiteral("a@b.co"));
  EXPECT_EQ(stored->customer.status, QStringLiteral("active"));
  EXPECT_EQ(stored->totalOrderCount(), 0);
  EXPECT_EQ(stored->totalOrdersAmount(), 0);

  CustomerEntity edited = stored->customer;
  edited.name = QStringLiteral(" Ayşe K. ");
  // Updates trim the name the same way and refuse a blank one.
  EXPECT_EQ(service().updateCustomer(edited).name, QStringLiteral("Ayşe K."));
  EXPECT_EQ(service().getCustomers(false).at(0).name, QStringLiteral("Ayşe K."));
  edited.name = QStringLiteral(" ");
  EXPECT_THROW(service().updateCustomer(edited), ArgumentError);
  // An unknown id gives no value instead of an error.
  EXPECT_FALSE(service().getCustomerWithOrders(QStringLiteral("cust_none")).has_value());
}

// Search looks at name, email, phone and notes but not the address. It trims the term and ignores
// case, a blank term acts like none, and results come sorted by name.
TEST_F(CustomerServiceTest, SearchCoversEverythingButTheAddress) {
  service().createCustomer({.name = QStringLiteral("Zeynep"),
                            .email = QStringLiteral("zeynep@atolye.com"),
                            .address = QStringLiteral("Kadıköy")});
  service().createCustomer({.name = QStringLiteral("Ali"),
                            .phone = QStringLiteral("0532 111"),
                            .notes = QStringLiteral("toptan")});
  const QString archived =
      service().createCustomer({.name = QStringLiteral("Arşivli"), .notes = QStringLiteral("toptan")}).id;
  // The archived customer shows up only when archived customers are asked for.
  service().archiveCustomer(archived);
  struct Case {
    std::optional<QString> search;
    bool includeArchived;
    QStringList expected;
  };
  const Case cases[] = {
      {std::nullopt, false, {QStringLiteral("Ali"), QStringLiteral("Zeynep")}},
      {QStringLiteral("  "),
       true,
       {QStringLiteral("Ali"), QStringLiteral("Arşivli"), QStringLiteral("Zeynep")}},
      {QStringLiteral(" atolye "), false, {QStringLiteral("Zeynep")}},
      {QStringLiteral("Kadıköy"), true, {}},
      {QStringLiteral("532"), false, {QStringLiteral("Ali")}},
      {QStringLiteral("TOPTAN"), false, {QStringLiteral("Ali")}},
      {QStringLiteral("toptan"), true, {QStringLiteral("Ali"), QStringLiteral("Arşivli")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search.value_or(QStringLiteral("<none>")).toStdString());
    EXPECT_EQ(names(service().getCustomers(c.includeArchived, c.search)), c.expected);
  }
  service().unarchiveCustomer(archived);
  // After unarchiving, the full list holds all three customers again.
  EXPECT_EQ(service().getAllCustomers().size(), 3u);
}

TEST_F(CustomerServiceTest, CustomersCarryAllTheirOrders) {
  OrderService orders(*db_, clock_);
  const QString withOrders = service().createCustomer({.name = QStringLiteral("Berk")}).id;
  const QString without = service().createCustomer({.name = QStringLiteral("Can")}).id;
  const QString archived = service().createCustomer({.name = QStringLiteral("Deniz")}).id;
  service().archiveCustomer(archived);
  // Creates a dated order for the customer and gives it one item at the given price, which becomes
  // the order amount.
  const auto add = [&](const QString& customer, double price, LocalDateTime date) {
    const QString id = orders.createOrder(customer, {}, QStringLiteral("S"), {.orderDate = date}).order.id;
    orders.addOrderItem(QStringLiteral("k"), id, 1, 0, price);
    return id;
  };
  const QString older = add(withOrders, 100, LocalDateTime(2025, 1, 5));
  const QString newer = add(withOrders, 50, LocalDateTime(2025, 2, 5));
  // A cancelled order and an archived order still belong to the customer: both are counted, and
  // their 100 + 50 = 150 is summed.
  orders.updateOrderStatus(newer, OrderStatus::cancelled);
  orders.archiveOrder(older);
  add(archived, 70, LocalDateTime(2025, 3, 1));
  // An order with no customer must not show up under any customer.
  orders.createOrder(std::nullopt, {}, QStringLiteral("Müşterisiz"));

  // Without archived customers only Berk and Can remain; Berk's orders come newest first and Can
  // has an empty list.
  const auto list = service().getAllCustomersWithOrders(false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].customer.id, withOrders);
  ASSERT_EQ(list[0].totalOrderCount(), 2);
  EXPECT_EQ(list[0].orders[0].id, newer);
  EXPECT_EQ(list[0].orders[1].id, older);
  EXPECT_EQ(list[0].totalOrdersAmount(), 150);
  EXPECT_EQ(list[1].customer.id, without);
  EXPECT_EQ(list[1].totalOrderCount(), 0);
  const auto all = service().getAllCustomersWithOrders(true);
  ASSERT_EQ(all.size(), 3u);
  // Deniz, the archived customer, appears only in the full list, with the 70 of the one order.
  EXPECT_EQ(all[2].totalOrdersAmount(), 70);
  // The single-customer path reads the same list.
  EXPECT_EQ(service().getCustomerWithOrders(withOrders)->orders.size(), 2u);
}

// The one-query list must give every customer exactly what the per-customer query gives, also
// when orders of several customers interleave in time, share a date, or carry an older name copy.
TEST_F(CustomerServiceTest, CustomerListMatchesPerCustomerQueries) {
  OrderService orders(*db_, clock_);
  QStringList customers;
  for (const char* name : {"Ece", "Fatih", "Gül"}) {
    customers << service().createCustomer({.name = QString::fromUtf8(name)}).id;
  }
  // Twelve orders go round-robin to three customers, so each gets four. Dates alternate between
  // January 10 and February 10, so orders interleave and share dates. Orders 0, 5 and 10 are
  // confirmed, and order 4, which goes to the second customer, gets another customer name written
  // straight into the table.
  for (int i = 0; i < 12; ++i) {
    const QString id = orders
                           .createOrder(customers[i % 3], {}, QStringLiteral("S%1").arg(i),
                                        {.orderDate = LocalDateTime(2025, 1 + i % 2, 10)})
                           .order.id;
    if (i % 5 == 0) orders.updateOrderStatus(id, OrderStatus::confirmed);
    if (i == 4) {
      db_->execute(QStringLiteral("UPDATE orders SET customer_name = 'Eski Ad' WHERE id = ?"), {id});
    }
  }
  // Fingerprints each order by id, customer id, stored customer name, status and date, so any
  // difference in content or order shows.
  const auto describe = [](const std::vector<OrderEntity>& list) {
    QStringList out;
    for (const OrderEntity& o : list) {
      out << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(o.id, *o.customerId, o.customerName.value_or(QString()), o.status,
                      o.orderDate.toString());
    }
    return out;
  };
  const auto list = service().getAllCustomersWithOrders(true);
  ASSERT_EQ(list.size(), 3u);
  for (const CustomerWithOrders& entry : list) {
    SCOPED_TRACE(entry.customer.name.toStdString());
    EXPECT_EQ(entry.totalOrderCount(), 4);
    EXPECT_EQ(describe(entry.orders), describe(service().getCustomerWithOrders(entry.customer.id)->orders));
  }
  // The second entry holds order 4, and the old stored name is kept rather than replaced by the
  // customer's current name.
  EXPECT_TRUE(describe(list[1].orders).join(QLatin1Char(' ')).contains(QStringLiteral("Eski Ad")));
}

}  // namespace
}  // namespace plivan::test
