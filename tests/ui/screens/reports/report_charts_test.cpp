#include "core/order/order_status.h"
#include "reports_fixture.h"
#include "ui/screens/reports/report_lists.h"
#include "ui/screens/reports/status_distribution.h"
#include "ui/screens/reports/trend_chart.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace plivan::test {
namespace {

MonthlyFinancialTrend month(const char* label, double revenue, double profit, int count) {
  return {QString::fromUtf8(label), revenue, profit, count};
}

std::vector<MonthlyFinancialTrend> sixMonths(double marchRevenue, double marchProfit) {
  return {month("Eki 2024", 0, 0, 0),     month("Kas 2024", 0, 0, 0),
          month("Ara 2024", 200, 120, 1), month("Oca 2025", 0, 0, 0),
          month("Şub 2025", 0, 0, 0),     month("Mar 2025", marchRevenue, marchProfit, 4)};
}

// Bars are value ÷ largest on 90 pixels, never below 4 and never above 90.
TEST(TrendChartTest, BarHeightsScaleToTheLargestValue) {
  const struct {
    double value;
    double max;
    int height;
  } cases[] = {
      {1000, 1000, 90}, {1200, 1000, 90},  // the largest fills the area; more is held at the top
      {-50, 1000, 4},   {0, 1000, 4},      // a loss or nothing still shows the minimum
      {50, 1000, 5},    {40, 1000, 4},     // 4.5 px rounds up; 3.6 px is held at the minimum
      {500, 1000, 45},  {1, 0, 4},         // half the area; no largest value draws the minimum
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrendChart::barHeight(c.value, c.max), c.height) << c.value << " of " << c.max;
  }
}

// A month of 1000 TL revenue and a loss of 50 TL: the profit bar stands at the minimum, and
// hovering each bar tells its own figures.
TEST(TrendChartTest, HoverTellsTheBarsFigures) {
  TrendChart chart;
  chart.resize(600, chart.sizeHint().height());
  chart.setTrends(sixMonths(1000, -50));
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  ASSERT_TRUE(chart.hasData());
  EXPECT_EQ(chart.bars()[10].height, 90);
  EXPECT_EQ(chart.bars()[11].height, TrendChart::kMinBar);
  EXPECT_EQ(chart.bars()[4].height, 18);  // 200 of 1000 on 90 pixels
  EXPECT_EQ(chart.bars()[10].monthLabel, QStringLiteral("Mar"));

  const struct {
    int bar;
    const char* text;
  } cases[] = {
      {10, "Mar 2025\nCiro: 1000,00 TL\nSipariş: 4"},
      {11, "Mar 2025\nNet Kâr: -50,00 TL"},
      {5, "Ara 2024\nNet Kâr: 120,00 TL"},
  };
  for (const auto& c : cases) {
    const QRect bar = chart.barRect(c.bar);
    QHelpEvent hover(QEvent::ToolTip, bar.center(), chart.mapToGlobal(bar.center()));
    QApplication::sendEvent(&chart, &hover);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.text));
  }
  // Beside the bars there is nothing to tell, not even the shortest bar's figures just above it.
  const QRect shortest = chart.barRect(11);
  EXPECT_EQ(chart.toolTipAt(shortest.topLeft() - QPoint(0, 1)), QString());
  EXPECT_EQ(chart.toolTipAt(shortest.topLeft()), QStringLiteral("Mar 2025\nNet Kâr: -50,00 TL"));
  EXPECT_TRUE(
      chart.accessibleDescription().contains(QStringLiteral("Mar 2025: Ciro 1000,00 TL, Net Kâr -50,00 TL")));
}

// Keyboard users step through the bars with the arrow keys and read what hovering shows.
TEST(TrendChartTest, ArrowKeysStepThroughTheBars) {
  TrendChart chart;
  chart.resize(600, chart.sizeHint().height());
  chart.setTrends(sixMonths(1000, -50));
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  chart.setFocus();
  const struct {
    Qt::Key key;
    int bar;
  } steps[] = {{Qt::Key_Left, 11}, {Qt::Key_Left, 10}, {Qt::Key_Right, 11}, {Qt::Key_Right, 11},
               {Qt::Key_Home, 0},  {Qt::Key_Left, 0},  {Qt::Key_End, 11}};
  for (const auto& step : steps) {
    QTest::keyClick(&chart, step.key);
    EXPECT_EQ(chart.focusedBar(), step.bar);
  }
  QTest::keyClick(&chart, Qt::Key_Left);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Mar 2025\nCiro: 1000,00 TL\nSipariş: 4"));
}

// Without delivered revenue or profit the chart has nothing to draw.
TEST(TrendChartTest, NothingToDrawWithoutPositiveFigures) {
  TrendChart chart;
  std::vector<MonthlyFinancialTrend> months(6, month("Oca 2025", 0, 0, 0));
  months[5] = month("Mar 2025", 0, -20, 1);
  chart.setTrends(months);
  EXPECT_FALSE(chart.hasData());
  EXPECT_EQ(chart.toolTipAt(chart.barRect(10).center()), QString());
  months[2].revenue = 0.01;
  chart.setTrends(months);
  EXPECT_TRUE(chart.hasData());
}

OrderReportData withCounts(const std::vector<std::pair<QString, int>>& counts) {
  OrderReportData report;
  for (const QString& status : OrderStatus::values()) {
    report.statusCounts.emplace_back(status, 0);
    report.statusTotals.emplace_back(status, 0.0);
  }
  for (const auto& [status, count] : counts) {
    for (auto& entry : report.statusCounts) {
      if (entry.first == status) entry.second = count;
    }
  }
  return report;
}

// Segments weigh count ÷ total × 1000, truncated and held between 1 and 1000.
TEST(StatusDistributionTest, SegmentsWeighTheirShare) {
  const struct {
    std::vector<std::pair<QString, int>> counts;
    std::vector<int> weights;
    QStringList tips;
  } cases[] = {
      {{{OrderStatus::quote, 3}, {OrderStatus::delivered, 1}},
       {750, 250},
       {QStringLiteral("Teklif: 3 adet (%75.0)"), QStringLiteral("Teslim Edildi: 1 adet (%25.0)")}},
      {{{OrderStatus::confirmed, 1}, {OrderStatus::cancelled, 999}},  // 1 of 1000: one per mille
       {1, 999},
       {QStringLiteral("Onaylandı: 1 adet (%0.1)"), QStringLiteral("İptal: 999 adet (%99.9)")}},
      {{{OrderStatus::confirmed, 1}, {OrderStatus::cancelled, 1999}},  // 0.5 per mille is held at 1
       {1, 999},
       {QStringLiteral("Onaylandı: 1 adet (%0.1)"), QStringLiteral("İptal: 1999 adet (%100.0)")}},
      {{{OrderStatus::inProduction, 2}, {OrderStatus::delivered, 1}},
       {666, 333},
       {QStringLiteral("Baskıda: 2 adet (%66.7)"), QStringLiteral("Teslim Edildi: 1 adet (%33.3)")}},
  };
  for (const auto& c : cases) {
    StatusDistribution distribution;
    distribution.setReport(withCounts(c.counts));
    ASSERT_EQ(distribution.segments().size(), c.weights.size());
    for (size_t i = 0; i < c.weights.size(); ++i) {
      EXPECT_EQ(distribution.segments()[i].weight, c.weights[i])
          << c.tips[static_cast<qsizetype>(i)].toStdString();
      EXPECT_EQ(distribution.segments()[i].toolTip, c.tips[static_cast<qsizetype>(i)]);
    }
  }
}

// Three quotes and one delivery: legend percentages 75 and 25, hovering a segment names it.
TEST(StatusDistributionTest, LegendAndHoverOfThreeQuotesAndOneDelivery) {
  StatusDistribution distribution;
  OrderReportData report = withCounts({{OrderStatus::quote, 3}, {OrderStatus::delivered, 1}});
  report.statusTotals[0].second = 300;
  report.statusTotals[3].second = 1234.5;
  distribution.setReport(report);
  distribution.resize(400, 200);
  distribution.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&distribution));
  EXPECT_EQ(distribution.headline(), QStringLiteral("Toplam 4 sipariş"));
  EXPECT_EQ(distribution.legendTexts(),
            (QStringList{QStringLiteral("Teklif: 3 adet (%75) • 300,00 TL"),
                         QStringLiteral("Onaylandı: 0 adet (%0) • 0,00 TL"),
                         QStringLiteral("Baskıda: 0 adet (%0) • 0,00 TL"),
                         QStringLiteral("Teslim Edildi: 1 adet (%25) • 1234,50 TL"),
                         QStringLiteral("İptal: 0 adet (%0) • 0,00 TL")}));
  QWidget* bar = distribution.bar();
  const QPoint inDelivered = distribution.segmentRect(1).center();
  EXPECT_GT(inDelivered.x(), bar->width() * 3 / 4 - 2);
  QHelpEvent hover(QEvent::ToolTip, inDelivered, bar->mapToGlobal(inDelivered));
  QApplication::sendEvent(bar, &hover);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Teslim Edildi: 1 adet (%25.0)"));
  EXPECT_TRUE(bar->accessibleDescription().contains(QStringLiteral("Teklif: 3 adet (%75)")));

  distribution.setReport(withCounts({}));
  EXPECT_TRUE(distribution.segments().empty());
  EXPECT_EQ(distribution.headline(), QStringLiteral("Toplam 0 sipariş"));
}

// The lists show five entries at most; without entries they say so.
TEST(ReportListsTest, ShowFiveAndSayWhenEmpty) {
  TopCustomersList customers;
  EXPECT_EQ(customers.emptyText(), QStringLiteral("Bu dönemde sipariş vermiş müşteri bulunmuyor."));
  std::vector<CustomerFinancialSummary> groups;
  for (int i = 1; i <= 7; ++i)
    groups.push_back({QStringLiteral("Müşteri %1").arg(i), i, 100.0 * (8 - i), 10, 0});
  customers.setCustomers(groups);
  ASSERT_EQ(customers.rowTexts().size(), 5u);
  EXPECT_EQ(customers.rowTexts()[4][1], QStringLiteral("Müşteri 5"));
  EXPECT_EQ(customers.emptyText(), QString());

  ConsumptionList consumption;
  EXPECT_EQ(consumption.emptyText(),
            QStringLiteral("Bu dönemde stok hareketlerinde harcanan filament kaydı yok."));
  const struct {
    double grams;
    const char* text;
  } grams[] = {{12.25, "12,3 g"}, {12.24, "12,2 g"}, {1000, "1000,0 g"}};
  for (const auto& g : grams) EXPECT_EQ(ConsumptionList::gramsText(g.grams), QString::fromUtf8(g.text));
}

}  // namespace
}  // namespace plivan::test
