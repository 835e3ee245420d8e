/*
 * Checks the paged customer summary query against the customer repository. A fixture opens a fresh
 * app database, adds customers and orders through the repositories, and reads every page of a
 * filter with walk(), which passes each page's next cursor into the following call. The first test
 * compares listed names and counts for each filter at several page sizes. The second checks each
 * customer's order figures, including a floating-point sum that depends on the order of addition.
 * The third checks when a page reports that another follows, and that equal names are ordered by
 * id.
 */
#include "data/repositories/customer_summary_query.h"

#include "data/database/app_database.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Failures print the texts, not their bytes.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {
namespace {

// One stamp for every helper-built row's createdAt and updatedAt, so rows differ only in the
// fields each test sets.
const LocalDateTime kCreated(2025, 1, 1, 8);

class CustomerSummaryQueryTest : public DataTest {
 protected:
  // Each test opens its own database file in the fixture's temporary folder, so no rows carry over
  // between tests.
  void SetUp() override { db_ = AppDatabase::openAt(filePath(), clock_); }

  CustomerEntity addCustomer(const QString& id, const QString& name,
                             const QString& status = QStringLiteral("active")) {
    CustomerEntity customer;
    customer.id = id;
    customer.name = name;
    customer.status = status;
    customer.createdAt = customer.updatedAt = kCreated;
    CustomerRepository(*db_, clock_).insert(customer);
    return customer;
  }
  // The day picks the order date within February 2025 at 10:00, so a higher day means a later
  // order; a null customerId makes an order that belongs to no customer.
  void addOrder(const QString& id, const std::optional<QString>& customerId, double total, int day,
                const QString& status = QStringLiteral("quote"), bool archived = false) {
    OrderEntity order;
    order.id = id;
    order.customerId = customerId;
    order.title = QStringLiteral("Sipariş ") + id;
    order.status = status;
    order.totalPrice = total;
    order.orderDate = LocalDateTime(2025, 2, day, 10);
    order.isArchived = archived;
    order.createdAt = order.updatedAt = kCreated;
    OrderRepository(*db_, clock_).insert(order);
  }

  // Every page of the filter, `limit` at a time.
  std::vector<CustomerSummary> walk(const CustomerListFilter& filter, int limit, int* pages = nullptr) {
    CustomerSummaryQuery query(*db_);
    std::vector<CustomerSummary> all;
    std::optional<CustomerListCursor> after;
    int read = 0;
    // The read < 1000 bound stops a cursor that never runs out, so that case fails instead of
    // hanging.
    do {
      CustomerListPage page = query.page(filter, limit, after);
      // No page may hold more than the requested limit; the limit-1 walk depends on this to split
      // every customer onto its own page.
      EXPECT_LE(static_cast<int>(page.items.size()), limit);
      all.insert(all.end(), page.items.begin(), page.items.end());
      // The last page has an empty next cursor, which ends the loop.
      after = page.next;
      ++read;
    } while (after && read < 1000);
    if (pages) *pages = read;
    return all;
  }
  // Names joined with commas, so a whole list compares as one string and an empty list matches the
  // "" cases.
  static QString namesOf(const std::vector<CustomerSummary>& customers) {
    QStringList names;
    for (const CustomerSummary& summary : customers) names << summary.customer.name;
    return names.join(QLatin1Char(','));
  }
  static QString namesOf(const std::vector<CustomerEntity>& customers) {
    QStringList names;
    for (const CustomerEntity& customer : customers) names << customer.name;
    return names.join(QLatin1Char(','));
  }

  std::unique_ptr<SqliteDatabase> db_;
};

// Each filter lists what the customer repository lists for it, by name, and counts as many.
TEST_F(CustomerSummaryQueryTest, FiltersListAndCountWhatTheRepositoryLists) {
  CustomerRepository repository(*db_, clock_);
  CustomerEntity ayse = addCustomer(QStringLiteral("c1"), QStringLiteral("Ayşe Yılmaz"));
  ayse.phone = QStringLiteral("0532 111 22 33");
  ayse.address = QStringLiteral("Kadıköy");
  repository.update(ayse);
  CustomerEntity mehmet = addCustomer(QStringLiteral("c2"), QStringLiteral("Mehmet Kaya"));
  mehmet.email = QStringLiteral("mehmet@atolye.com");
  mehmet.notes = QStringLiteral("Kadıköy şubesi");
  repository.update(mehmet);
  addCustomer(QStringLiteral("c3"), QStringLiteral("Eski Müşteri"), QStringLiteral("archived"));
  addCustomer(QStringLiteral("c4"), QStringLiteral("Şule"));

  // Each case checks that three lists agree: the walked pages, the repository's own list for the
  // same filter, and the literal names.
  struct Case {
    const char* label;
    CustomerListFilter filter;
    std::vector<CustomerEntity> expected;
    const char* names;
  };
  // The last case expects no match for lowercase ş against the stored Ş, and the query must agree
  // with the repository on that.
  const Case cases[] = {
      {"all", {}, repository.getAll(false), "Ayşe Yılmaz,Mehmet Kaya,Şule"},
      {"all with archived",
       {.includeArchived = true},
       repository.getAll(true),
       "Ayşe Yılmaz,Eski Müşteri,Mehmet Kaya,Şule"},
      {"phone fragment",
       {.search = QStringLiteral("111 22")},
       repository.search(QStringLiteral("111 22"), false),
       "Ayşe Yılmaz"},
      {"e-mail fragment",
       {.search = QStringLiteral("ATOLYE")},
       repository.search(QStringLiteral("ATOLYE"), false),
       "Mehmet Kaya"},
      // The address is not searched; the notes are.
      {"address",
       {.search = QStringLiteral("Kadıköy")},
       repository.search(QStringLiteral("Kadıköy"), false),
       "Mehmet Kaya"},
      {"archived left out",
       {.search = QStringLiteral("eski")},
       repository.search(QStringLiteral("eski"), false),
       ""},
      {"archived asked for",
       {.search = QStringLiteral("eski"), .includeArchived = true},
       repository.search(QStringLiteral("eski"), true),
       "Eski Müşteri"},
      {"turkish letter",
       {.search = QStringLiteral("şule")},
       repository.search(QStringLiteral("şule"), false),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Limit 1 puts each customer on its own page, limit 2 ends a page partway through the list,
    // and limit 50 fits everything on one page.
    for (int limit : {1, 2, 50}) {
      EXPECT_EQ(namesOf(walk(c.filter, limit)), QString::fromUtf8(c.names)) << limit;
    }
    EXPECT_EQ(namesOf(c.expected), QString::fromUtf8(c.names));
    // The count must equal the repository's list size, not the number of rows walked, so count and
    // page filtering are checked separately.
    EXPECT_EQ(CustomerSummaryQuery(*db_).count(c.filter), static_cast<long long>(c.expected.size()));
  }
}

// The card's figures count every order of the customer, archived and cancelled ones included,
// and add the totals in the order list's order, so the sum is the one made over the whole list
// to the last bit.
TEST_F(CustomerSummaryQueryTest, FiguresCoverEveryOrderAndAddInListOrder) {
  // Customer c1 gets a normal order, a cancelled order and an archived order, and all 3 must be
  // counted; c2 gets 100 + 50 = 150 across 2 orders; c3 has none; o6 has no customer and counts
  // for nobody.
  addCustomer(QStringLiteral("c1"), QStringLiteral("Ayşe"));
  addCustomer(QStringLiteral("c2"), QStringLiteral("Banu"));
  addCustomer(QStringLiteral("c3"), QStringLiteral("Cem"));
  // Newest first these are 0.1, 0.2, 0.3: 0.1 + 0.2 + 0.3 is not 0.3 + 0.2 + 0.1 in doubles.
  addOrder(QStringLiteral("o1"), QStringLiteral("c1"), 0.3, 1);
  addOrder(QStringLiteral("o2"), QStringLiteral("c1"), 0.2, 2, QStringLiteral("cancelled"));
  addOrder(QStringLiteral("o3"), QStringLiteral("c1"), 0.1, 3, QStringLiteral("delivered"), true);
  addOrder(QStringLiteral("o4"), QStringLiteral("c2"), 100, 4, QStringLiteral("delivered"));
  addOrder(QStringLiteral("o5"), QStringLiteral("c2"), 50, 5, QStringLiteral("cancelled"));
  addOrder(QStringLiteral("o6"), std::nullopt, 70, 6);

  // The reference sum is built in the order the repository lists c1's orders.
  double listSum = 0.0;
  for (const OrderEntity& order : OrderRepository(*db_, clock_).getByCustomerId(QStringLiteral("c1"))) {
    listSum += order.totalPrice;
  }
  // Stops the test if the list sum equals the oldest-first sum, because the amount check could not
  // then tell the two addition orders apart.
  ASSERT_NE(listSum, 0.3 + 0.2 + 0.1);

  // With limit 1 each customer's figures come from a separate page call, so the figures must not
  // depend on page boundaries.
  for (int limit : {1, 3}) {
    SCOPED_TRACE(limit);
    const std::vector<CustomerSummary> customers = walk({}, limit);
    // The customers come back in name order: Ayşe, Banu, Cem.
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[0].totalOrderCount(), 3);
    // Exact equality, not a tolerance, so the summary must add the amounts in the same order as
    // the list.
    EXPECT_EQ(customers[0].totalOrdersAmount(), listSum);
    EXPECT_EQ(customers[1].totalOrderCount(), 2);
    EXPECT_EQ(customers[1].totalOrdersAmount(), 150.0);
    EXPECT_EQ(customers[2].totalOrderCount(), 0);
    EXPECT_EQ(customers[2].totalOrdersAmount(), 0.0);
  }
}

// A page that holds every remaining customer says nothing more follows; one more and the next
// page holds just that one. Equal names are told apart by id, so none is repeated or skipped.
TEST_F(CustomerSummaryQueryTest, APageKnowsWhetherAnotherFollows) {
  constexpr int kLimit = 2;
  // Both customers share one name and are added in reverse id order, so only the id can decide
  // their order.
  addCustomer(QStringLiteral("c2"), QStringLiteral("Deniz"));
  addCustomer(QStringLiteral("c1"), QStringLiteral("Deniz"));
  CustomerSummaryQuery query(*db_);
  const CustomerListPage exact = query.page({}, kLimit);
  EXPECT_EQ(exact.items.size(), static_cast<size_t>(kLimit));
  // Two rows exactly fill a two-row page, and no cursor may be returned for an empty page after
  // them.
  EXPECT_FALSE(exact.next.has_value());

  // A third customer makes the walk take two pages; its id c0 sorts first even though it was added
  // last.
  addCustomer(QStringLiteral("c0"), QStringLiteral("Deniz"));
  int pages = 0;
  const std::vector<CustomerSummary> all = walk({}, kLimit, &pages);
  EXPECT_EQ(pages, 2);
  QStringList ids;
  for (const CustomerSummary& summary : all) ids << summary.customer.id;
  EXPECT_EQ(ids, (QStringList{QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c2")}));
  const CustomerListPage first = query.page({}, kLimit);
  ASSERT_TRUE(first.next.has_value());
  // The cursor from the first page leads to a page holding only the remaining customer.
  EXPECT_EQ(query.page({}, kLimit, first.next).items.size(), 1u);
}

}  // namespace
}  // namespace plivan::test
