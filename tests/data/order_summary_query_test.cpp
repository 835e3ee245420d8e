#include "data/repositories/order_summary_query.h"

#include "data/database/app_database.h"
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

const LocalDateTime kCreated(2025, 1, 1, 8);

class OrderSummaryQueryTest : public DataTest {
 protected:
  void SetUp() override { db_ = AppDatabase::openAt(filePath(), clock_); }

  OrderEntity add(const QString& id, const LocalDateTime& date, const QString& title,
                  const QString& status = QStringLiteral("quote"), bool archived = false) {
    OrderEntity order;
    order.id = id;
    order.orderNumber = QStringLiteral("SIP-") + date.date().toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral("-01") + id.right(2).toUpper();
    order.title = title;
    order.status = status;
    order.orderDate = date;
    order.isArchived = archived;
    order.createdAt = order.updatedAt = kCreated;
    OrderRepository(*db_, clock_).insert(order);
    return order;
  }

  // Every page of the filter, `limit` at a time, as "id,id,..."; with `counted` the first page is
  // told how many orders match, as the orders tab tells it.
  QString walk(const OrderListFilter& filter, int limit, int* pages = nullptr, bool counted = false) {
    OrderSummaryQuery query(*db_);
    QStringList ids;
    std::optional<OrderListCursor> after;
    int read = 0;
    do {
      const OrderListPage page = query.page(
          filter, limit, after, counted && !after ? std::optional(query.count(filter)) : std::nullopt);
      EXPECT_LE(static_cast<int>(page.items.size()), limit);
      for (const OrderEntity& order : page.items) ids << order.id;
      after = page.next;
      ++read;
    } while (after && read < 1000);
    if (pages) *pages = read;
    return ids.join(QLatin1Char(','));
  }

  static QString idsOf(const std::vector<OrderEntity>& orders) {
    QStringList ids;
    for (const OrderEntity& order : orders) ids << order.id;
    return ids.join(QLatin1Char(','));
  }

  std::unique_ptr<SqliteDatabase> db_;
};

// Each filter lists, page after page, exactly what the order repository lists for it and counts
// as many; a search overrides the status and matches like SQLite's LIKE does.
TEST_F(OrderSummaryQueryTest, FiltersListAndCountWhatTheRepositoryLists) {
  add(QStringLiteral("o01"), LocalDateTime(2025, 3, 1, 10), QStringLiteral("Drone gövdesi"),
      QStringLiteral("delivered"));
  add(QStringLiteral("o02"), LocalDateTime(2025, 3, 2, 10), QStringLiteral("Drone pervane"));
  add(QStringLiteral("o03"), LocalDateTime(2025, 3, 3, 10), QStringLiteral("Drone kolu"),
      QStringLiteral("delivered"), true);
  add(QStringLiteral("o04"), LocalDateTime(2025, 3, 4, 10), QStringLiteral("Vazo"),
      QStringLiteral("cancelled"));
  OrderEntity noted = add(QStringLiteral("o05"), LocalDateTime(2025, 3, 5, 10), QStringLiteral("Şamdan"),
                          QStringLiteral("confirmed"));
  noted.notes = QStringLiteral("%20 indirim");
  noted.customerName = QStringLiteral("Ayşe Yılmaz");
  OrderRepository(*db_, clock_).update(noted);
  add(QStringLiteral("o06"), LocalDateTime(2025, 3, 6, 10), QStringLiteral("şişe kapağı"),
      QStringLiteral("in_production"));

  OrderRepository repository(*db_, clock_);
  struct Case {
    const char* label;
    OrderListFilter filter;
    std::vector<OrderEntity> expected;
    const char* ids;
  };
  const Case cases[] = {
      {"all", {}, repository.getAll(false), "o06,o05,o04,o02,o01"},
      {"all with archived", {.includeArchived = true}, repository.getAll(true), "o06,o05,o04,o03,o02,o01"},
      {"delivered",
       {.status = QStringLiteral("delivered")},
       repository.getByStatus(QStringLiteral("delivered"), false),
       "o01"},
      {"delivered with archived",
       {.status = QStringLiteral("delivered"), .includeArchived = true},
       repository.getByStatus(QStringLiteral("delivered"), true),
       "o03,o01"},
      {"search over status",
       {.search = QStringLiteral("drone"), .status = QStringLiteral("cancelled")},
       repository.search(QStringLiteral("drone"), false),
       "o02,o01"},
      {"search with archived",
       {.search = QStringLiteral("DRONE"), .includeArchived = true},
       repository.search(QStringLiteral("DRONE"), true),
       "o03,o02,o01"},
      {"order number",
       {.search = QStringLiteral("20250304")},
       repository.search(QStringLiteral("20250304"), false),
       "o04"},
      {"customer name",
       {.search = QStringLiteral("yılmaz")},
       repository.search(QStringLiteral("yılmaz"), false),
       "o05"},
      {"notes, % as a wildcard",
       {.search = QStringLiteral("in%rim")},
       repository.search(QStringLiteral("in%rim"), false),
       "o05"},
      // LIKE folds ASCII letters only: "Ş" does not find "ş".
      {"turkish letter",
       {.search = QStringLiteral("Şişe")},
       repository.search(QStringLiteral("Şişe"), false),
       ""},
      {"no hit", {.search = QStringLiteral("yok")}, repository.search(QStringLiteral("yok"), true), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (int limit : {1, 2, 50}) {
      for (bool counted : {false, true}) {
        EXPECT_EQ(walk(c.filter, limit, nullptr, counted), QString::fromLatin1(c.ids)) << limit << counted;
      }
    }
    EXPECT_EQ(idsOf(c.expected), QString::fromLatin1(c.ids));
    EXPECT_EQ(OrderSummaryQuery(*db_).count(c.filter), static_cast<long long>(c.expected.size()));
  }
}

// A page that holds every remaining order says nothing more follows; one order more and the next
// page holds just that one.
TEST_F(OrderSummaryQueryTest, APageKnowsWhetherAnotherFollows) {
  constexpr int kLimit = 3;
  for (int i = 1; i <= kLimit; ++i) {
    add(QStringLiteral("o%1").arg(i), LocalDateTime(2025, 5, i), QStringLiteral("Sipariş %1").arg(i));
  }
  OrderSummaryQuery query(*db_);
  const OrderListPage exact = query.page({}, kLimit);
  EXPECT_EQ(exact.items.size(), static_cast<size_t>(kLimit));
  EXPECT_FALSE(exact.next.has_value());

  add(QStringLiteral("o0"), LocalDateTime(2025, 4, 30), QStringLiteral("En eski"));
  const OrderListPage first = query.page({}, kLimit);
  ASSERT_TRUE(first.next.has_value());
  EXPECT_EQ(first.next->id, QStringLiteral("o1"));
  const OrderListPage second = query.page({}, kLimit, first.next);
  ASSERT_EQ(second.items.size(), 1u);
  EXPECT_EQ(second.items.front().title, QStringLiteral("En eski"));
  EXPECT_FALSE(second.next.has_value());
  EXPECT_TRUE(query.page({}, 0).items.empty());
}

// Orders made in one instant (an import, a sync) share their date and creation time: the pages
// neither repeat nor skip any of them, also when the stored texts are not in the program's form.
TEST_F(OrderSummaryQueryTest, PagesNeitherRepeatNorSkipOrdersOfTheSameInstant) {
  for (const char* id : {"b", "d", "a", "e", "c"}) {
    add(QString::fromLatin1(id), LocalDateTime(2025, 6, 1, 12), QStringLiteral("Aynı an"));
  }
  add(QStringLiteral("z"), LocalDateTime(2025, 5, 1), QStringLiteral("Önce"));
  db_->execute(QStringLiteral("UPDATE orders SET order_date = '2025-06-01T12:00:00' WHERE id IN ('a', 'c')"));
  int pages = 0;
  EXPECT_EQ(walk({}, 2, &pages), QStringLiteral("e,d,b,c,a,z"));
  EXPECT_EQ(pages, 3);
}

}  // namespace
}  // namespace plivan::test
