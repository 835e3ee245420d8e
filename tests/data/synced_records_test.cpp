/*
 * Tests the repositories for customers, orders, order items, spools and stock movements over an
 * AppDatabase opened at filePath() with the shared clock_. The helper builders give each entity
 * fixed createdAt and updatedAt values (kOld, or a chosen day), so list order depends only on the
 * dates a test sets. tombstone() sets silindi = 1 with raw SQL, going round the repositories, to
 * show which reads leave such rows out and which still return them. ids() joins the returned ids
 * in their order, so one expected string checks both which rows come back and their order.
 */
#include "data/database/app_database.h"
#include "data/database/sqlite_error.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_item_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

// kOld serves as the created and updated stamp, so a test can see that a later update moved
// updatedAt past it while createdAt stayed.
const LocalDateTime kOld(2024, 1, 1, 9, 0, 0, 0);

template <typename Entity>
QString ids(const std::vector<Entity>& entities) {
  // An empty vector gives an empty string, which the order search test compares with QString().
  QStringList list;
  for (const auto& e : entities) list.append(e.id);
  return list.join(QLatin1Char(','));
}

class SyncedRecordsTest : public DataTest {
 protected:
  void SetUp() override { db_ = AppDatabase::openAt(filePath(), clock_); }
  void tombstone(const char* table, const char* id) {
    // The table name is spliced in with arg() while the id is bound; every caller in this file
    // passes fixed literals.
    db_->execute(QStringLiteral("UPDATE %1 SET silindi = 1 WHERE id = ?").arg(QString::fromLatin1(table)),
                 {QString::fromLatin1(id)});
  }
  CustomerEntity customer(const char* id, const char* name, const char* status = "active") {
    CustomerEntity c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromUtf8(name);
    c.status = QString::fromLatin1(status);
    // Both stamps start at kOld, so a comparison with clock_'s time shows whether a repository
    // call changed them.
    c.createdAt = c.updatedAt = kOld;
    return c;
  }
  OrderEntity order(const char* id, const LocalDateTime& date, bool archived = false) {
    OrderEntity o;
    o.id = QString::fromLatin1(id);
    o.title = QStringLiteral("Sipariş ") + o.id;
    o.orderDate = date;
    o.isArchived = archived;
    o.createdAt = o.updatedAt = kOld;
    return o;
  }
  SpoolEntity spool(const char* id, const char* material, SpoolStatus status, int day) {
    SpoolEntity s;
    s.id = QString::fromLatin1(id);
    s.materialId = QString::fromLatin1(material);
    s.status = status;
    // The day of the month becomes createdAt and updatedAt; the spool lists below put later days
    // first.
    s.createdAt = s.updatedAt = LocalDateTime(2025, 1, day);
    return s;
  }
  std::unique_ptr<SqliteDatabase> db_;
};

TEST_F(SyncedRecordsTest, InsertStampsOnlyUnstampedRecordsAndUpdateAlwaysStamps) {
  CustomerRepository customers(*db_, clock_);
  const long long before = clock_.epochMilliseconds();
  // Customer a carries no guncellemeZamani of its own, so insert stamps it from clock_; b arrives
  // with 42, as a synced record would, and keeps that value.
  customers.insert(customer("a", "Ali"));
  CustomerEntity fromSync = customer("b", "Banu");
  fromSync.guncellemeZamani = 42;
  customers.insert(fromSync);
  EXPECT_GE(customers.getById(QStringLiteral("a"))->guncellemeZamani, before);
  EXPECT_EQ(customers.getById(QStringLiteral("b"))->guncellemeZamani, 42);

  // update stamps guncellemeZamani and updatedAt even though the entity still carries 42, while
  // createdAt stays at kOld.
  customers.update(fromSync.copyWith({.name = QStringLiteral("Banu K.")}));
  const CustomerEntity updated = *customers.getById(QStringLiteral("b"));
  EXPECT_EQ(updated.name, QStringLiteral("Banu K."));
  EXPECT_GE(updated.guncellemeZamani, before);
  EXPECT_GT(updated.updatedAt, kOld);
  EXPECT_EQ(updated.createdAt, kOld);
  EXPECT_EQ(fromSync.guncellemeZamani, 42);  // the entity passed in is not changed

  // Updating and then archiving an id that was never inserted throws nothing and creates no row.
  customers.update(customer("ghost", "Yok"));
  customers.archive(QStringLiteral("ghost"));
  EXPECT_FALSE(customers.getById(QStringLiteral("ghost")));
}

TEST_F(SyncedRecordsTest, CustomerListsFilterArchivedAndSearch) {
  CustomerRepository customers(*db_, clock_);
  customers.insert(customer("1", "Zeynep"));
  // Customer 2 is created with status "archived", so the lists called with false leave it out.
  customers.insert(customer("2", "Ahmet", "archived"));
  CustomerEntity noted = customer("3", "Can");
  noted.notes = QStringLiteral("100% PLA");
  customers.insert(noted);
  // The tombstoned customer 1 still appears in both lists below; only the archived status is
  // filtered.
  tombstone("customers", "1");
  // Lists are in name order: Ahmet (2), Can (3), Zeynep (1).
  EXPECT_EQ(ids(customers.getAll(false)), QStringLiteral("3,1"));
  EXPECT_EQ(ids(customers.getAll(true)), QStringLiteral("2,3,1"));
  // Zeynep and Ahmet contain "e" and Can does not; with false, the archived Ahmet drops out and
  // only 1 remains.
  EXPECT_EQ(ids(customers.search(QStringLiteral("e"), true)), QStringLiteral("2,1"));
  EXPECT_EQ(ids(customers.search(QStringLiteral("e"), false)), QStringLiteral("1"));
  // Customer 3 is found through its notes text, since no name contains "0%".
  EXPECT_EQ(ids(customers.search(QStringLiteral("0%"), false)), QStringLiteral("3"));
  customers.archive(QStringLiteral("3"));
  // archive marks customer 3 as archived, and unarchive brings customer 2 back into the list with
  // false as "2,1".
  EXPECT_TRUE(customers.getById(QStringLiteral("3"))->isArchived());
  customers.unarchive(QStringLiteral("2"));
  EXPECT_EQ(ids(customers.getAll(false)), QStringLiteral("2,1"));
}

TEST_F(SyncedRecordsTest, OrderListsAndPeriods) {
  OrderRepository orders(*db_, clock_);
  orders.insert(order("o1", LocalDateTime(2025, 3, 1)));
  orders.insert(order("o2", LocalDateTime(2025, 3, 15), true));
  // o3 sits at the last microsecond of March, the same instant as `to`, while o4 is the first
  // instant of April just after it.
  orders.insert(order("o3", LocalDateTime(2025, 3, 31, 23, 59, 59, 999999)));
  orders.insert(order("o4", LocalDateTime(2025, 4, 1)));
  OrderEntity withCustomer = order("o5", LocalDateTime(2025, 3, 10));
  withCustomer.customerId = QStringLiteral("c1");
  withCustomer.customerName = QStringLiteral("Deniz");
  withCustomer.status = QStringLiteral("delivered");
  orders.insert(withCustomer);
  // o1 is tombstoned and dated exactly at `from`; it stays in getAll and getByStatus but is absent
  // from both period lists.
  tombstone("orders", "o1");

  const LocalDateTime from(2025, 3, 1);
  const LocalDateTime to(2025, 3, 31, 23, 59, 59, 999999);
  // Newest order date first: o4 (April 1), o3 (March 31), o5 (March 10), o1 (March 1), with the
  // archived o2 hidden.
  EXPECT_EQ(ids(orders.getAll(false)), QStringLiteral("o4,o3,o5,o1"));
  EXPECT_EQ(ids(orders.getAll(true)), QStringLiteral("o4,o3,o2,o5,o1"));
  EXPECT_EQ(ids(orders.getOrdersBetween(from, to, false)), QStringLiteral("o3,o5"));
  EXPECT_EQ(ids(orders.getOrdersBetween(from, to, true)), QStringLiteral("o3,o2,o5"));
  // Orders built by order() set no status, yet they are listed under "quote"; o5 is "delivered"
  // and o2 is archived, so neither appears.
  EXPECT_EQ(ids(orders.getByStatus(QStringLiteral("quote"), false)), QStringLiteral("o4,o3,o1"));
  EXPECT_EQ(ids(orders.getByCustomerId(QStringLiteral("c1"))), QStringLiteral("o5"));
  // The search matches customerName, "Deniz", which only o5 carries.
  EXPECT_EQ(ids(orders.search(QStringLiteral("Den"), false)), QStringLiteral("o5"));
  orders.archive(QStringLiteral("o5"));
  // Once o5 is archived, it is found only when the search includes archived orders.
  EXPECT_EQ(ids(orders.search(QStringLiteral("Den"), false)), QString());
  EXPECT_EQ(ids(orders.search(QStringLiteral("Den"), true)), QStringLiteral("o5"));
  orders.unarchive(QStringLiteral("o2"));
  EXPECT_FALSE(orders.getById(QStringLiteral("o2"))->isArchived);

  OrderEntity paid = order("x", from);
  paid.totalPrice = 100;
  paid.paidAmount = 120;
  // The remaining payment does not go negative: 100 − 120 gives 0, and 100 − 30 gives 70.
  EXPECT_EQ(paid.remainingPayment(), 0.0);
  paid.paidAmount = 30;
  EXPECT_EQ(paid.remainingPayment(), 70.0);
}

TEST_F(SyncedRecordsTest, OrderItemTotalsAndBatches) {
  const OrderItemEntity item = OrderItemEntity::make(clock_.now(), QStringLiteral("i"), QStringLiteral("o"),
                                                     QStringLiteral("d"), 2, 5.0, 1.0, 12.0);
  // With quantity 2, a unit price of 5.0 and a unit cost of 1.0, the explicit 12.0 total is kept
  // in place of 10, and the cost is 2 × 1.0 = 2.0.
  EXPECT_EQ(item.totalPrice, 12.0);
  EXPECT_EQ(item.totalCost, 2.0);
  // Changing only the quantity recomputes both totals from the unit values: 4 × 5.0 = 20 and 4 ×
  // 1.0 = 4.
  const OrderItemEntity four = item.copyWith({.quantity = 4});
  EXPECT_EQ(four.totalPrice, 20.0);
  EXPECT_EQ(four.totalCost, 4.0);
  // A totalPrice passed to copyWith wins over the 3.0 × 2 that would otherwise be computed.
  EXPECT_EQ(item.copyWith({.unitPrice = 3.0, .totalPrice = 1.0}).totalPrice, 1.0);

  OrderItemRepository items(*db_, clock_);
  // The temporary trigger aborts any insert whose description is 'bad', so the second item of a
  // batch fails partway.
  db_->execute(
      QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON order_items WHEN NEW.description = "
                     "'bad' BEGIN SELECT RAISE(ABORT, 'reddedildi'); END"));
  const OrderItemEntity bad = OrderItemEntity::make(clock_.now(), QStringLiteral("b"), QStringLiteral("o"),
                                                    QStringLiteral("bad"), 1, 1.0);
  EXPECT_THROW(items.insertBatch({item, bad}), SqliteError);
  // Nothing remains after the failure, so the good first item was rolled back with the rest of the
  // batch.
  EXPECT_TRUE(items.getAll().empty());

  OrderItemEntity later = four.copyWith({.id = QStringLiteral("j")});
  later.createdAt = LocalDateTime(2030, 1, 1);
  items.insertBatch({later, item});
  // Although later was inserted first, getAll lists i before j, because j's createdAt lies after
  // item's.
  EXPECT_EQ(ids(items.getAll()), QStringLiteral("i,j"));
  items.update(item.copyWith({.description = QStringLiteral("yeni")}));
  EXPECT_EQ(items.getByOrderId(QStringLiteral("o")).at(0).description, QStringLiteral("yeni"));
  items.remove(QStringLiteral("i"));
  // After i is removed, only j is left for order "o".
  EXPECT_EQ(ids(items.getByOrderId(QStringLiteral("o"))), QStringLiteral("j"));
}

TEST_F(SyncedRecordsTest, SpoolListsStatusesAndNames) {
  SpoolRepository spools(*db_, clock_);
  spools.insert(spool("s1", "m1", SpoolStatus::active, 1));
  spools.insert(spool("s2", "m1", SpoolStatus::finished, 2));
  spools.insert(spool("s3", "m1", SpoolStatus::archived, 3));
  spools.insert(spool("s4", "m2", SpoolStatus::active, 4));
  // The archived s3 is left out, and lists run from the newest createdAt day down.
  EXPECT_EQ(ids(spools.getAll(false)), QStringLiteral("s4,s2,s1"));
  EXPECT_EQ(ids(spools.getAll(true)), QStringLiteral("s4,s3,s2,s1"));
  // By material, only m1's non-archived spools appear, newest first.
  EXPECT_EQ(ids(spools.getByMaterialId(QStringLiteral("m1"))), QStringLiteral("s2,s1"));

  const long long before = clock_.epochMilliseconds();
  // archive sets the status and stamps both guncellemeZamani and updatedAt from the clock.
  spools.archive(QStringLiteral("s1"));
  const SpoolEntity archived = *spools.getById(QStringLiteral("s1"));
  EXPECT_EQ(archived.status, SpoolStatus::archived);
  EXPECT_GE(archived.guncellemeZamani, before);
  EXPECT_GT(archived.updatedAt, LocalDateTime(2025, 1, 1));
  spools.finish(QStringLiteral("s4"));
  spools.unarchive(QStringLiteral("s3"));
  // s1 is now archived and left out, while the unarchived s3 (day 3) comes back ahead of s2 (day
  // 2).
  EXPECT_EQ(ids(spools.getByMaterialId(QStringLiteral("m1"))), QStringLiteral("s3,s2"));
  EXPECT_EQ(spools.getById(QStringLiteral("s4"))->status, SpoolStatus::finished);

  SpoolEntity renamed =
      spools.getById(QStringLiteral("s2"))->copyWith({.name = QStringLiteral("Yedek")}, clock_.now());
  renamed.guncellemeZamani = 5;
  spools.update(renamed);
  // The stored spool reads back with the same toMap() as renamed, including the guncellemeZamani
  // of 5 set by hand.
  EXPECT_EQ(spools.getById(QStringLiteral("s2"))->toMap(), renamed.toMap());

  const struct {
    const char* id;
    std::optional<QString> name;
    std::optional<QString> material;
    const char* shortId;
    const char* display;
  } names[] = {
      {"spool_abc123", std::nullopt, std::nullopt, "abc123", "Makara #abc123"},
      {"12345", QStringLiteral("  "), QStringLiteral(" PLA Siyah "), "12345", "PLA Siyah #12345"},
      {"1740000000123456", std::nullopt, QStringLiteral(" "), "123456", "Makara #123456"},
      {"spool_1_99", QStringLiteral(" Kırmızı "), QStringLiteral("PLA"), "99", "Kırmızı"},
  };
  // displayName uses a trimmed, non-blank name on its own; otherwise it uses the trimmed material,
  // or "Makara" when the material is blank or absent, followed by " #" and the short id.
  for (const auto& n : names) {
    SpoolEntity s;
    s.id = QString::fromLatin1(n.id);
    s.name = n.name;
    EXPECT_EQ(s.shortId(), QString::fromLatin1(n.shortId)) << n.id;
    EXPECT_EQ(s.displayName(n.material), QString::fromUtf8(n.display)) << n.id;
  }
}

TEST_F(SyncedRecordsTest, LedgerSumsSkipTombstones) {
  StockMovementRepository movements(*db_, clock_);
  const struct {
    const char* id;
    const char* spool;
    double grams;
    int day;
  } ledger[] = {{"m1", "a", 1000, 1}, {"m2", "a", -120.5, 2}, {"m3", "a", -30, 3}, {"m4", "b", 250, 2}};
  for (const auto& l : ledger) {
    StockMovementEntity m;
    m.id = QString::fromLatin1(l.id);
    m.spoolId = QString::fromLatin1(l.spool);
    m.grams = l.grams;
    // Only the negative movements carry the print job "job", so m2 and m3 belong to it.
    m.printJobId = l.grams < 0 ? std::optional<QString>(QStringLiteral("job")) : std::nullopt;
    m.createdAt = m.updatedAt = LocalDateTime(2025, 2, l.day);
    movements.insert(m);
  }
  // Spool a: 1000 − 120.5 − 30 = 849.5.
  EXPECT_EQ(movements.getRemainingGrams(QStringLiteral("a")), 849.5);
  tombstone("stock_movements", "m3");
  // Without the tombstoned m3: 1000 − 120.5 = 879.5; a spool with no movements sums to 0.
  EXPECT_EQ(movements.getRemainingGrams(QStringLiteral("a")), 879.5);
  EXPECT_EQ(movements.getRemainingGrams(QStringLiteral("none")), 0.0);
  const auto batch =
      movements.getRemainingGramsBatch({QStringLiteral("b"), QStringLiteral("none"), QStringLiteral("a")});
  // The batch answers in the order the ids were asked for, with 0 for an unknown id, and an empty
  // request returns an empty result.
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0], std::make_pair(QStringLiteral("b"), 250.0));
  EXPECT_EQ(batch[1], std::make_pair(QStringLiteral("none"), 0.0));
  EXPECT_EQ(batch[2], std::make_pair(QStringLiteral("a"), 879.5));
  EXPECT_TRUE(movements.getRemainingGramsBatch({}).empty());

  // getAll still includes the tombstoned m3, newest first; the per-spool, per-job and date-range
  // lists below leave it out.
  EXPECT_EQ(ids(movements.getAll()), QStringLiteral("m3,m2,m4,m1"));
  // The per-spool list runs oldest first: m1 (day 1), then m2 (day 2).
  EXPECT_EQ(ids(movements.getAllForSpool(QStringLiteral("a"))), QStringLiteral("m1,m2"));
  EXPECT_EQ(ids(movements.getAllForJob(QStringLiteral("job"))), QStringLiteral("m2"));
  // From day 2 to day 3, m2 and m4 remain, since m3 on day 3 is tombstoned.
  EXPECT_EQ(ids(movements.getMovementsBetween(LocalDateTime(2025, 2, 2), LocalDateTime(2025, 2, 3))),
            QStringLiteral("m2,m4"));
}

}  // namespace
}  // namespace plivan::test
