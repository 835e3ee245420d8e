/*
 * Checks OrderReportService on orders, spools and stock movements written into a test database.
 * resolvePeriodDates turns a period into a start and end time. generateReport reads the orders in
 * that range and sums them by status, customer and month. It also adds net filament use per spool
 * and the spools running low. The tests fix today as 2025-03-20, so "this month" is March 2025.
 */
#include "core/order/order_report_service.h"

#include "core/order/order_status.h"
#include "core/stock/stock_service.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/spool_repository.h"
#include "order_test_support.h"

namespace plivan::test {
namespace {

// One order to insert; the default date lies inside March 2025.
struct OrderRow {
  QString status;
  double total;
  double cost;
  double paid;
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  LocalDateTime date = LocalDateTime(2025, 3, 10, 12, 0);
  bool archived = false;
};

class OrderReportServiceTest : public ServiceDbTest {
 protected:
  // Ids come from a counter kept across calls, so they stay unique; creation times step by one
  // second within a call, so the inserted rows have a fixed order.
  void addOrders(const std::vector<OrderRow>& rows) {
    int n = 0;
    for (const OrderRow& r : rows) {
      OrderEntity order;
      order.id = QStringLiteral("ord_%1").arg(++counter_);
      order.title = QStringLiteral("T");
      order.status = r.status;
      order.totalPrice = r.total;
      order.totalCost = r.cost;
      order.paidAmount = r.paid;
      order.customerId = r.customerId;
      order.customerName = r.customerName;
      order.orderDate = r.date;
      order.isArchived = r.archived;
      order.createdAt = LocalDateTime(2025, 1, 1, 0, 0, ++n);
      OrderRepository(*db_, clock_).insert(order);
    }
  }
  // Reports use a fixed today of 2025-03-20 and by default include archived orders.
  OrderReportData report(ReportPeriod period = ReportPeriod::thisMonth, bool archived = true) {
    return OrderReportService(*db_, clock_)
        .generateReport({.period = period, .includeArchived = archived, .today = QDate(2025, 3, 20)});
  }
  int counter_ = 0;
};

// Ranges start at midnight and end at 23:59:59.999. Last month seen from January goes back to
// December of the year before, and from 2024-03-31 it ends on the leap day 2024-02-29. A custom
// period with no dates runs from the first of the month through today.
TEST_F(OrderReportServiceTest, PeriodsRollOverMonthsAndYears) {
  struct Case {
    ReportPeriod period;
    QDate today;
    std::optional<QDate> from, to;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {ReportPeriod::thisMonth, {2025, 1, 31}, {}, {}, "2025-01-01T00:00:00.000", "2025-01-31T23:59:59.999"},
      {ReportPeriod::lastMonth, {2025, 1, 15}, {}, {}, "2024-12-01T00:00:00.000", "2024-12-31T23:59:59.999"},
      {ReportPeriod::lastMonth, {2024, 3, 31}, {}, {}, "2024-02-01T00:00:00.000", "2024-02-29T23:59:59.999"},
      {ReportPeriod::thisYear, {2025, 6, 2}, {}, {}, "2025-01-01T00:00:00.000", "2025-12-31T23:59:59.999"},
      {ReportPeriod::custom,
       {2025, 6, 2},
       QDate(2025, 2, 3),
       QDate(2025, 2, 4),
       "2025-02-03T00:00:00.000",
       "2025-02-04T23:59:59.999"},
      {ReportPeriod::custom, {2025, 6, 2}, {}, {}, "2025-06-01T00:00:00.000", "2025-06-02T23:59:59.999"},
  };
  for (const Case& c : cases) {
    const auto range = OrderReportService::resolvePeriodDates(c.period, c.from, c.to, c.today);
    EXPECT_EQ(range.start.toString(), QString::fromLatin1(c.start));
    EXPECT_EQ(range.end.toString(), QString::fromLatin1(c.end));
  }
  EXPECT_EQ(reportPeriodLabel(ReportPeriod::thisYear), QStringLiteral("Bu Yıl"));
}

// With no orders the five known statuses are still listed with zero counts. The trend always
// covers six months ending with the current one, October 2024 to March 2025.
TEST_F(OrderReportServiceTest, EmptyPeriodHasAllStatusesAndSixZeroMonths) {
  const OrderReportData r = report();
  ASSERT_EQ(r.statusCounts.size(), 5u);
  EXPECT_EQ(r.statusCounts[2].first, QStringLiteral("in_production"));
  for (const auto& [status, count] : r.statusCounts) EXPECT_EQ(count, 0);
  EXPECT_TRUE(r.topCustomers.empty());
  ASSERT_EQ(r.monthlyTrends.size(), 6u);
  EXPECT_EQ(r.monthlyTrends.front().label, QStringLiteral("Eki 2024"));
  EXPECT_EQ(r.monthlyTrends[4].label, QStringLiteral("Şub 2025"));
  EXPECT_EQ(r.monthlyTrends.back().label, QStringLiteral("Mar 2025"));
  for (const auto& t : r.monthlyTrends) EXPECT_EQ(t.deliveredCount, 0);
}

TEST_F(OrderReportServiceTest, OnePassSumsFollowTheStatusRules) {
  const QString c1 = QStringLiteral("cust_1");
  // The February order lies outside the period and the March 1 order is archived, so with archived
  // orders left out eight remain.
  addOrders({
      {OrderStatus::cancelled, 300, 100, 200, c1, QStringLiteral("Ayşe")},
      {OrderStatus::quote, 80, 20, 50, std::nullopt, std::nullopt},
      {OrderStatus::delivered, 100, 30, 120, c1, QStringLiteral("Ayşe")},
      {OrderStatus::delivered, 0.1, 0, 0, c1, QStringLiteral("Ayşe Y.")},
      {OrderStatus::delivered, 0.2, 0, 0, std::nullopt, QStringLiteral("Veli")},
      {OrderStatus::confirmed, 40, 10, 15, std::nullopt, QStringLiteral("Veli")},
      {OrderStatus::inProduction, 60, 25, 0, std::nullopt, QStringLiteral("")},
      {QStringLiteral("odd"), 5, 0, 0, std::nullopt, std::nullopt},
      {OrderStatus::delivered, 999, 0, 0, c1, std::nullopt, LocalDateTime(2025, 2, 28, 23, 0)},
      {OrderStatus::delivered, 500, 100, 0, std::nullopt, std::nullopt, LocalDateTime(2025, 3, 1), true},
  });
  const OrderReportData r = report(ReportPeriod::thisMonth, false);
  EXPECT_EQ(r.periodOrders.size(), 8u);
  // Money paid on a cancelled order counts as a prepayment to give back, not as collected; 50 +
  // 120 + 15 from the other orders gives 185.
  EXPECT_EQ(r.cancelledPrepayments, 200);
  EXPECT_EQ(r.totalCollected, 185);
  EXPECT_EQ(r.deliveredRevenue, 100.3);
  EXPECT_EQ(r.deliveredCost, 30);
  EXPECT_EQ(r.deliveredProfit, 70.3);
  EXPECT_EQ(r.deliveredCount, 3);
  // Confirmed and in-production orders form the pipeline, 40 + 60. The quote is counted on its
  // own, and the unknown "odd" status is in neither.
  EXPECT_EQ(r.pipelineRevenue, 100);
  EXPECT_EQ(r.pipelineCount, 2);
  EXPECT_EQ(r.quoteTotal, 80);
  EXPECT_EQ(r.quoteCount, 1);
  EXPECT_EQ(r.outstandingReceivables, 85.3);  // 0 for the overpaid order, 0.1 + 0.2 + 25 + 60
  // A status outside the five known ones gets its own sixth entry after them.
  ASSERT_EQ(r.statusCounts.size(), 6u);
  EXPECT_EQ(r.statusCounts[4], std::make_pair(OrderStatus::cancelled, 1));
  EXPECT_EQ(r.statusTotals[4].second, 300);
  EXPECT_EQ(r.statusCounts[5], std::make_pair(QStringLiteral("odd"), 1));
  EXPECT_EQ(r.statusTotals[3].second, 100.3);

  // Customers group by id, or by name when there is no id; orders with neither an id nor a
  // non-empty name go under "Müşterisiz". Cancelled orders are left out of the count. Revenue sums
  // delivered and pipeline totals: 100 + 0.1 for the first customer, 60 for the unnamed group with
  // profit 60 − 25 = 35, and 0.2 + 40 for Veli. The list is ordered by revenue, highest first.
  ASSERT_EQ(r.topCustomers.size(), 3u);
  EXPECT_EQ(r.topCustomers[0].customerName, QStringLiteral("Ayşe"));  // the last name met in the pass
  EXPECT_EQ(r.topCustomers[0].orderCount, 2);
  EXPECT_EQ(r.topCustomers[0].revenue, 100.1);
  EXPECT_EQ(r.topCustomers[0].receivable, 0.1);
  EXPECT_EQ(r.topCustomers[1].customerName, QStringLiteral("Müşterisiz"));
  EXPECT_EQ(r.topCustomers[1].orderCount, 3);  // the quote, the nameless in-production order, "odd"
  EXPECT_EQ(r.topCustomers[1].revenue, 60);
  EXPECT_EQ(r.topCustomers[1].profit, 35);
  EXPECT_EQ(r.topCustomers[2].customerName, QStringLiteral("Veli"));
  EXPECT_EQ(r.topCustomers[2].revenue, 40.2);

  // The trend does not follow the report period. February shows the 999 delivered late that month,
  // and March counts the three delivered orders; with archived orders included, the March 1 order
  // makes it four.
  ASSERT_EQ(r.monthlyTrends.size(), 6u);
  EXPECT_EQ(r.monthlyTrends[4].revenue, 999);
  EXPECT_EQ(r.monthlyTrends[5].deliveredCount, 3);
  EXPECT_EQ(r.monthlyTrends[5].profit, 70.3);
  EXPECT_EQ(report(ReportPeriod::thisMonth, true).monthlyTrends[5].deliveredCount, 4);
}

// The use in j1 is returned in full, so the "Eşit" spool and the lost spool net to zero and drop
// out. The nameless spool keeps its later 20 g and the unknown spool id its 12 g, listed by grams,
// highest first.
TEST_F(OrderReportServiceTest, ConsumptionIsNetOfReturnsWithFallbackNames) {
  MaterialEntity pla;
  pla.id = QStringLiteral("mat_pla");
  pla.name = QStringLiteral("PLA Siyah");
  MaterialRepository(*db_, clock_).insert(pla);
  StockService stock(*db_, clock_);
  const auto spool = [&](const QString& material, std::optional<QString> name, double grams,
                         double threshold) {
    return stock
        .createSpool({.materialId = material,
                      .name = std::move(name),
                      .initialWeightGrams = grams,
                      .lowStockThresholdGrams = threshold})
        .spool.id;
  };
  const QString even = spool(QStringLiteral("mat_pla"), QStringLiteral("Eşit"), 1000, 10);
  const QString net = spool(QStringLiteral("mat_pla"), std::nullopt, 1000, 10);
  const QString lost = spool(QStringLiteral("mat_gone"), QStringLiteral("Kayıp"), 1000, 10);
  const QString low = spool(QStringLiteral("mat_pla"), QStringLiteral("Az"), 50, 100);
  stock.recordPrintJobUsage(QStringLiteral("a"), QStringLiteral("j1"), {{even, 30}, {net, 30}, {lost, 5}});
  // A spool id with no spool row is still reported, named from the part after its last underscore.
  stock.recordPrintJobUsage(QStringLiteral("b"), QStringLiteral("j2"), {{QStringLiteral("spool_1_777"), 12}});
  stock.returnPrintJobUsage(QStringLiteral("j1"), QStringLiteral("iade"));
  stock.recordPrintJobUsage(QStringLiteral("c"), QStringLiteral("j3"), {{net, 20}});
  stock.finishSpool(spool(QStringLiteral("mat_pla"), QStringLiteral("Bitti"), 5, 100));

  const auto r = OrderReportService(*db_, clock_).generateReport({.period = ReportPeriod::thisMonth});
  ASSERT_EQ(r.materialConsumption.size(), 2u);
  // A spool without a name is called "Makara #" plus the last part of its id.
  EXPECT_EQ(r.materialConsumption[0].spoolName,
            QStringLiteral("Makara #") + net.section(QLatin1Char('_'), -1));
  EXPECT_EQ(r.materialConsumption[0].materialName, QStringLiteral("PLA Siyah"));
  EXPECT_EQ(r.materialConsumption[0].grams, 20);
  EXPECT_EQ(r.materialConsumption[1].spoolName, QStringLiteral("Makara #777"));
  EXPECT_EQ(r.materialConsumption[1].materialName, QStringLiteral("Bilinmeyen Malzeme"));
  EXPECT_EQ(r.materialConsumption[1].grams, 12);

  stock.recordPrintJobUsage(QStringLiteral("d"), QStringLiteral("j4"), {{lost, 40}});
  const auto again = OrderReportService(*db_, clock_).generateReport({.period = ReportPeriod::thisMonth});
  // Once the lost spool has net use again it leads with 40 g. Its material row does not exist, so
  // the material id is shown as the name.
  EXPECT_EQ(again.materialConsumption[0].spoolName, QStringLiteral("Kayıp"));
  EXPECT_EQ(again.materialConsumption[0].materialName, QStringLiteral("mat_gone"));

  // Only the spool at 50 g, under its 100 g threshold, is low; the finished spool, also under its
  // threshold, is left out.
  ASSERT_EQ(r.lowStockSpools.size(), 1u);
  EXPECT_EQ(r.lowStockSpools[0].spool.id, low);
}

}  // namespace
}  // namespace plivan::test
