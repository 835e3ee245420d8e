#include "core/order/order_service.h"

#include "data/database/sqlite_transaction.h"
#include "data/repositories/order_repository.h"
#include "order_test_support.h"

#include <QStringList>

namespace plivan::test {
namespace {

const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");

class OrderNumberTest : public ServiceDbTest {
 protected:
  void addOrder(const QString& id, const QString& number, const QString& orderDate, int archived = 0,
                int deleted = 0) {
    db_->execute(QStringLiteral("INSERT INTO orders (id, order_number, title, order_date, is_archived, "
                                "created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) VALUES "
                                "(?, ?, 'T', ?, ?, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000', 1, "
                                "?, '')"),
                 {id, number, orderDate, archived, deleted});
  }
};

// The day's sequence counts every order dated that day from its first to its last microsecond,
// archived ones and tombstones included, whatever form the stored date has; the suffix avoids
// every number already given, compared exactly.
TEST_F(OrderNumberTest, CountsTheWholeDayAndSkipsEveryTakenSuffix) {
  addOrder(QStringLiteral("before"), QStringLiteral("A"), QStringLiteral("2025-03-13T23:59:59.999999"));
  addOrder(QStringLiteral("first"), QStringLiteral("B"), QStringLiteral("2025-03-14T00:00:00.000"));
  addOrder(QStringLiteral("archived"), QStringLiteral("C"), QStringLiteral("2025-03-14T09:30:00.000"), 1);
  addOrder(QStringLiteral("deleted"), QStringLiteral("D"), QStringLiteral("2025-03-14T10:00:00.000"), 0, 1);
  addOrder(QStringLiteral("short"), QStringLiteral("E"), QStringLiteral("2025-03-14T12:00:00"));
  addOrder(QStringLiteral("last"), QStringLiteral("F"), QStringLiteral("2025-03-14T23:59:59.999999"));
  addOrder(QStringLiteral("after"), QStringLiteral("G"), QStringLiteral("2025-03-15T00:00:00.000"));
  const LocalDateTime day(2025, 3, 14, 16, 45);
  EXPECT_EQ(OrderService(*db_, clock_).generateOrderNumber(day).left(15), QStringLiteral("SIP-20250314-06"));

  // Every suffix of the sixth number but "ZZ" is taken (by orders of other days), and "zz" only
  // in small letters.
  {
    SqliteTransaction transaction(*db_);
    int n = 0;
    for (QChar a : kAlphabet) {
      for (QChar b : kAlphabet) {
        if (a == QLatin1Char('Z') && b == QLatin1Char('Z')) continue;
        addOrder(QStringLiteral("taken_%1").arg(++n), QStringLiteral("SIP-20250314-06") + a + b,
                 QStringLiteral("2025-02-01T10:00:00.000"));
      }
    }
    addOrder(QStringLiteral("small"), QStringLiteral("sip-20250314-06zz"),
             QStringLiteral("2025-02-02T10:00:00.000"));
    transaction.commit();
  }
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(OrderService(*db_, clock_).generateOrderNumber(day), QStringLiteral("SIP-20250314-06ZZ"));
  }
  // Another day's numbering is not touched by them.
  EXPECT_EQ(OrderService(*db_, clock_).generateOrderNumber(LocalDateTime(2025, 2, 1)).left(17),
            QStringLiteral("SIP-20250201-1156"));
}

}  // namespace
}  // namespace plivan::test
