/*
 * Checks that the order repository's day query counts the orders dated on one day and gathers the
 * order numbers that carry a given prefix, using rows written straight into the orders table.
 */
#include "data/database/app_database.h"
#include "data/repositories/order_repository.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

class OrderNumbersOfDayTest : public DataTest {
 protected:
  void SetUp() override { db_ = AppDatabase::openAt(filePath(), clock_); }
  // Writes the row with raw SQL instead of through the repository, so order_date keeps the exact
  // text given here, with six, three or no fraction digits.
  void add(const char* id, const char* number, const char* orderDate, int archived = 0) {
    db_->execute(
        QStringLiteral("INSERT INTO orders (id, order_number, title, order_date, is_archived, "
                       "created_at, updated_at) VALUES (?, ?, 'T', ?, ?, '2025-01-01T00:00:00.000', "
                       "'2025-01-01T00:00:00.000')"),
        {QString::fromLatin1(id), QString::fromLatin1(number), QString::fromLatin1(orderDate), archived});
  }
  std::unique_ptr<SqliteDatabase> db_;
};

// The day runs from its first to its last microsecond, archived orders included; the numbers are
// those that start with the prefix exactly as written, whatever day their orders carry.
TEST_F(OrderNumbersOfDayTest, CountsTheDayAndGathersThePrefixedNumbers) {
  // Order a carries the prefix but is dated the 13th, so it adds a number without adding to the
  // count.
  add("a", "SIP-20250314-01AB", "2025-03-13T23:59:59.999999");
  add("b", "X-1", "2025-03-14T00:00:00.000");
  add("c", "X-2", "2025-03-14T12:00:00", 1);
  add("d", "SIP-20250314-02CD", "2025-03-14T23:59:59.999999");
  // Order e shares the day in its number but not the letter case of the prefix, so its number
  // stays out.
  add("e", "sip-20250314-03ef", "2025-03-15T00:00:00.000");
  add("f", "SIP-20250315-01GH", "2024-12-31T23:59:59.999");

  const DayOrderNumbers day =
      OrderRepository(*db_, clock_).orderNumbersOfDay(QDate(2025, 3, 14), QStringLiteral("SIP-20250314-"));
  // Orders b, c and d fall on the 14th; a lies one microsecond before the day and e on the 15th.
  EXPECT_EQ(day.datedThatDay, 3);
  EXPECT_EQ(day.numbers,
            (QSet<QString>{QStringLiteral("SIP-20250314-01AB"), QStringLiteral("SIP-20250314-02CD")}));

  const DayOrderNumbers yearEnd =
      OrderRepository(*db_, clock_).orderNumbersOfDay(QDate(2024, 12, 31), QStringLiteral("SIP-20241231-"));
  // Only f is dated the last day of 2024, and no stored number starts with that day's prefix.
  EXPECT_EQ(yearEnd.datedThatDay, 1);
  EXPECT_TRUE(yearEnd.numbers.isEmpty());
}

}  // namespace
}  // namespace plivan::test
