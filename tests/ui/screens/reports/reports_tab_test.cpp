/*
 * Drives the reports tab end to end over a real database. Fixtures seed a month of orders and some
 * spool stock, then each test opens the tab and reads back what it shows. The tests cover the
 * cards, status legend, customer and consumption lists, trend bars, period chips, the date picker,
 * both CSV exports and their failure messages, the error state and its retry, and reloads after
 * writes or a sync. They also cover a write racing a report read, presses made through
 * accessibility, and the width breakpoints. Money is shown with a decimal comma, while the CSV
 * uses a decimal point.
 */
#include "core/order/order_report_service.h"
#include "core/order/order_status.h"
#include "data/database/sqlite_database.h"
#include "reports_fixture.h"
#include "ui/screens/reports/date_range_dialog.h"
#include "ui/screens/reports/report_lists.h"
#include "ui/screens/reports/status_distribution.h"
#include "ui/screens/reports/trend_chart.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_switch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>

namespace plivan::test {
namespace {

// Customer ids shared by several orders, so those orders fall into one customer group.
const QString kAyse = QStringLiteral("cust_1");
const QString kBora = QStringLiteral("cust_2");

// Splits on CR LF only, so a file that used bare LF would come back as one line and fail the size
// checks.
QStringList lines(const QByteArray& bytes) {
  return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
}

class ReportsTabTest : public ReportsFixture {
 protected:
  // March 2025 as a workshop would have it: every status, an archived delivery, a cancelled
  // order with a prepayment, seven customer groups, and a delivery in February for the trend.
  void addWorkshopMonth() {
    // Ten orders, numbered 001 to 010 in this order; nine fall in the clock's month and one in the
    // month before.
    addOrder({OrderStatus::delivered, 1000, 400, 600, kAyse, QStringLiteral("Ayşe Yılmaz"),
              LocalDateTime(2025, 3, 13, 9, 0)});
    addOrder({OrderStatus::delivered, 250.5, 100.25, 250.5, kBora, QStringLiteral("Bora Kaya"),
              LocalDateTime(2025, 3, 13, 8, 0)});
    addOrder({OrderStatus::confirmed, 300, 120, 100, kAyse, QStringLiteral("Ayşe Yılmaz"),
              LocalDateTime(2025, 3, 13, 7, 0)});
    addOrder({OrderStatus::inProduction, 200, 90, 0, std::nullopt, QStringLiteral("Cem"),
              LocalDateTime(2025, 3, 13, 6, 0)});
    addOrder({OrderStatus::quote, 150, 50, 50, QStringLiteral("cust_3"), QStringLiteral("Deniz"),
              LocalDateTime(2025, 3, 12)});
    addOrder({OrderStatus::cancelled, 400, 100, 120, kBora, QStringLiteral("Bora Kaya"),
              LocalDateTime(2025, 3, 12)});
    // The trailing true marks order 007 as archived; it is the only figure that the archived
    // switch removes.
    addOrder({OrderStatus::delivered, 500, 200, 500, QStringLiteral("cust_4"), QStringLiteral("Ece"),
              LocalDateTime(2025, 3, 11), true});
    addOrder({OrderStatus::quote, 10, 0, 0, QStringLiteral("cust_5"), QStringLiteral("Fatih"),
              LocalDateTime(2025, 3, 11)});
    addOrder({OrderStatus::quote, 10, 0, 0, QStringLiteral("cust_6"), QStringLiteral("Gül"),
              LocalDateTime(2025, 3, 10)});
    // Falls outside this month's range, but still feeds the trend chart's earlier months.
    addOrder({OrderStatus::delivered, 800, 300, 800, kAyse, QStringLiteral("Ayşe Yılmaz"),
              LocalDateTime(2025, 2, 20)});
  }
  // Spool 333 points at a material id that has no row. Its usage and return cancel out, so it
  // leaves no consumption line.
  void addStock() {
    addMaterial(QStringLiteral("mat_pla"), QStringLiteral("PLA Beyaz"));
    addSpool(QStringLiteral("spool_1_111"), QStringLiteral("mat_pla"), QStringLiteral("Ana Makara"));
    addSpool(QStringLiteral("spool_1_222"), QStringLiteral("mat_pla"), std::nullopt);
    addSpool(QStringLiteral("spool_1_333"), QStringLiteral("mat_yok"), QStringLiteral("Geri Dönen"));
    const LocalDateTime january(2025, 1, 5);
    addMovement(QStringLiteral("spool_1_111"), StockMovementType::initial, 1000, january);
    addMovement(QStringLiteral("spool_1_222"), StockMovementType::initial, 50, january);
    addMovement(QStringLiteral("spool_1_333"), StockMovementType::initial, 1000, january);
    // Net use for spool 111 in the month is 30 − 10 = 20 g, shown as "20,0 g"; its remaining stock
    // is 1000 − 20 = 980 g.
    addMovement(QStringLiteral("spool_1_111"), StockMovementType::usage, -30, LocalDateTime(2025, 3, 2));
    addMovement(QStringLiteral("spool_1_111"), StockMovementType::returnMovement, 10,
                LocalDateTime(2025, 3, 3));
    // Spool 222 has 50 − 12.25 = 37.75 g left, against 980 and 1000 g for the others, and the test
    // expects exactly one low-stock spool.
    addMovement(QStringLiteral("spool_1_222"), StockMovementType::usage, -12.25, LocalDateTime(2025, 3, 4));
    addMovement(QStringLiteral("spool_1_333"), StockMovementType::usage, -30, LocalDateTime(2025, 3, 4));
    addMovement(QStringLiteral("spool_1_333"), StockMovementType::returnMovement, 30,
                LocalDateTime(2025, 3, 5));
  }
  // Index 1 of a card's texts is its large value; index 0 is the title and index 2 the detail
  // line.
  QString cardValue(ReportsTab& tab, int card) { return tab.cardTexts()[static_cast<size_t>(card)][1]; }
  static void press(QAbstractButton* button) {
    // Going through the accessibility action checks that the button exposes a press action, not
    // only that it reacts to mouse clicks.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press shows the button down for a moment and then clicks, as a mouse would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->isDown(); }, 5000));
  }
};

// The tab opens on this month with archived orders counted, and writes the service's figures.
TEST_F(ReportsTabTest, ShowsTheServicesFiguresForThisMonth) {
  addWorkshopMonth();
  addStock();
  auto tab = openTab();
  ASSERT_TRUE(tab->isShowingReport());
  EXPECT_TRUE(tab->periodChip(ReportPeriod::thisMonth)->isChecked());
  EXPECT_FALSE(tab->periodChip(ReportPeriod::thisYear)->isChecked());
  EXPECT_TRUE(tab->archivedSwitch()->value());
  // On opening, the range covers the whole calendar month of the clock's day, not only the days up
  // to today.
  EXPECT_EQ(tab->rangeText(), QStringLiteral("01.03.2025 - 31.03.2025"));

  // Worked figures: delivered revenue 1000 + 250.5 + 500 = 1750.50, and cost 400 + 100.25 + 200 =
  // 700.25, leaving 1050.25. Pipeline is confirmed 300 plus in-production 200. Quotes come to 150
  // + 10 + 10 = 170 across 3 orders. Collected is 600 + 250.5 + 500 + 100 + 50 = 1500.50, with the
  // cancelled 120 kept apart. The receivable of 800 is 400 + 200 + 200 from delivered, confirmed
  // and in-production orders.
  const std::vector<QStringList> expectedCards{
      {QStringLiteral("Gerçekleşen Ciro"), QStringLiteral("1750,50 TL"),
       QStringLiteral("3 teslim edilmiş sipariş (KDV Dahil)")},
      {QStringLiteral("Gerçekleşen Net Kâr"), QStringLiteral("1050,25 TL"),
       QStringLiteral("Maliyet ve kesintiler: 700,25 TL (KDV, komisyon, risk dahil)")},
      {QStringLiteral("Bekleyen / Üretimde"), QStringLiteral("500,00 TL"),
       QStringLiteral("2 onaylı/baskıda • Teklif: 170,00 TL (3)")},
      {QStringLiteral("Tahsil Edilen"), QStringLiteral("1500,50 TL"),
       QStringLiteral("Alacak: 800,00 TL • İptal Ön Ödemesi: 120,00 TL")},
  };
  EXPECT_EQ(tab->cardTexts(), expectedCards);

  // The same figures straight from the service over the same file.
  const OrderReportData report = OrderReportService(db(), clock_).generateReport({});
  EXPECT_EQ(cardValue(*tab, 0), report_text::money(report.deliveredRevenue));
  EXPECT_EQ(cardValue(*tab, 1), report_text::money(report.deliveredProfit));
  EXPECT_EQ(cardValue(*tab, 2), report_text::money(report.pipelineRevenue));
  EXPECT_EQ(cardValue(*tab, 3), report_text::money(report.totalCollected));

  // Nine orders: the ten seeded minus the one from the previous month. The cancelled and archived
  // orders are still counted.
  EXPECT_EQ(tab->statusHeadline(), QStringLiteral("Toplam 9 sipariş"));
  EXPECT_EQ(tab->statusDistribution()->legendTexts(),
            (QStringList{QStringLiteral("Teklif: 3 adet (%33) • 170,00 TL"),
                         QStringLiteral("Onaylandı: 1 adet (%11) • 300,00 TL"),
                         QStringLiteral("Baskıda: 1 adet (%11) • 200,00 TL"),
                         QStringLiteral("Teslim Edildi: 3 adet (%33) • 1750,50 TL"),
                         QStringLiteral("İptal: 1 adet (%11) • 400,00 TL")}));

  // Seven groups: cust_1 to cust_6 plus the order without a customer id, which is grouped under
  // its name.
  EXPECT_EQ(tab->customersHeadline(), QStringLiteral("7 müşteri"));
  // Only five rows are shown, ranked by revenue. The first group has 1000 + 300 = 1300 revenue and
  // 600 + 180 = 780 profit, which counts the confirmed order, and owes 400 + 200 = 600. The
  // cancelled order of cust_2 is left out of its count. The quote of cust_3 shows 0 revenue.
  const std::vector<QStringList> expectedCustomers{
      {QStringLiteral("1"), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("2 sipariş • Kâr: 780,00 TL"),
       QStringLiteral("1300,00 TL"), QStringLiteral("Alacak: 600,00 TL")},
      {QStringLiteral("2"), QStringLiteral("Ece"), QStringLiteral("1 sipariş • Kâr: 300,00 TL"),
       QStringLiteral("500,00 TL"), QString()},
      {QStringLiteral("3"), QStringLiteral("Bora Kaya"), QStringLiteral("1 sipariş • Kâr: 150,25 TL"),
       QStringLiteral("250,50 TL"), QString()},
      {QStringLiteral("4"), QStringLiteral("Cem"), QStringLiteral("1 sipariş • Kâr: 110,00 TL"),
       QStringLiteral("200,00 TL"), QStringLiteral("Alacak: 200,00 TL")},
      {QStringLiteral("5"), QStringLiteral("Deniz"), QStringLiteral("1 sipariş • Kâr: 0,00 TL"),
       QStringLiteral("0,00 TL"), QString()},
  };
  EXPECT_EQ(tab->topCustomers()->rowTexts(), expectedCustomers);

  // The spool without a label is named from its id suffix; 12.25 g is rounded to one decimal,
  // giving "12,3 g".
  const std::vector<QStringList> expectedConsumption{
      {QStringLiteral("Ana Makara"), QStringLiteral("PLA Beyaz"), QStringLiteral("20,0 g")},
      {QStringLiteral("Makara #222"), QStringLiteral("PLA Beyaz"), QStringLiteral("12,3 g")},
  };
  EXPECT_EQ(tab->consumption()->rowTexts(), expectedConsumption);
  EXPECT_EQ(tab->lowStockBadge(), QStringLiteral("1 Düşük Stok"));
  EXPECT_TRUE(tab->trendEmptyText().isEmpty());
}

// Archived orders leave every figure once the switch is off, the trend's months included.
TEST_F(ReportsTabTest, ArchivedSwitchRemovesArchivedOrdersFromEveryFigure) {
  addWorkshopMonth();
  auto tab = openTab();
  const TrendChart* trend = tab->trendChart();
  // Bar 10 carries the current month's revenue and bar 11 its profit, so the bars alternate
  // revenue and profit per month.
  EXPECT_EQ(trend->bars()[10].toolTip, QStringLiteral("Mar 2025\nCiro: 1750,50 TL\nSipariş: 3"));

  // Clicks the switch's track, which is the part that toggles it; the report reloads
  // asynchronously, hence the wait that follows.
  QTest::mouseClick(tab->archivedSwitch()->track(), Qt::LeftButton);
  ASSERT_TRUE(waitForReport(*tab));
  EXPECT_FALSE(tab->controller().includeArchived());
  // Dropping the archived order 007 removes 500 revenue, 300 profit and 500 collected, and with it
  // its customer group and one order.
  EXPECT_EQ(cardValue(*tab, 0), QStringLiteral("1250,50 TL"));
  EXPECT_EQ(cardValue(*tab, 1), QStringLiteral("750,25 TL"));
  EXPECT_EQ(cardValue(*tab, 3), QStringLiteral("1000,50 TL"));
  EXPECT_EQ(tab->customersHeadline(), QStringLiteral("6 müşteri"));
  EXPECT_EQ(tab->statusHeadline(), QStringLiteral("Toplam 8 sipariş"));
  EXPECT_EQ(trend->bars()[10].toolTip, QStringLiteral("Mar 2025\nCiro: 1250,50 TL\nSipariş: 2"));
  EXPECT_EQ(trend->bars()[11].toolTip, QStringLiteral("Mar 2025\nNet Kâr: 750,25 TL"));
}

// Each chip sets its range; an order on the first and on the last day of a range counts, one a
// moment before or after does not. The totals are powers of two, so the sum names the orders.
TEST_F(ReportsTabTest, PeriodChipsSetTheRangeToTheDay) {
  // Each order's total is a distinct power of two, so any revenue figure decodes to exactly one
  // set of orders.
  const struct {
    LocalDateTime date;
    double total;
  } orders[] = {
      {LocalDateTime(2024, 12, 31, 23, 59, 59, 999000), 1},    {LocalDateTime(2025, 1, 1), 2},
      {LocalDateTime(2025, 1, 31, 23, 59, 59, 999000), 4},     {LocalDateTime(2025, 2, 1), 8},
      {LocalDateTime(2025, 2, 28, 23, 59, 59, 999000), 16},    {LocalDateTime(2025, 3, 1), 32},
      {LocalDateTime(2025, 3, 4, 23, 59, 59, 999000), 64},     {LocalDateTime(2025, 3, 5), 128},
      {LocalDateTime(2025, 3, 10, 23, 59, 59, 999000), 256},   {LocalDateTime(2025, 3, 11), 512},
      {LocalDateTime(2025, 3, 31, 23, 59, 59, 999000), 1024},  {LocalDateTime(2025, 4, 1), 2048},
      {LocalDateTime(2025, 12, 31, 23, 59, 59, 999000), 4096}, {LocalDateTime(2026, 1, 1), 8192},
  };
  for (const auto& o : orders)
    addOrder({OrderStatus::delivered, o.total, 0, 0, std::nullopt, std::nullopt, o.date});
  auto tab = openTab();
  // The current month sums 32 + 64 + 128 + 256 + 512 + 1024 = 2016. The orders one millisecond
  // before the month begins and at the first instant after it ends stay out.
  EXPECT_EQ(cardValue(*tab, 0), QStringLiteral("2016,00 TL"));  // 1 March … 31 March

  // Last month gives 8 + 16 = 24. This year gives 2 + 4 + … + 4096 = 8190, which leaves out the
  // first and last totals, 1 and 8192.
  const struct {
    ReportPeriod period;
    const char* range;
    const char* revenue;
  } cases[] = {
      {ReportPeriod::lastMonth, "01.02.2025 - 28.02.2025", "24,00 TL"},
      {ReportPeriod::thisYear, "01.01.2025 - 31.12.2025", "8190,00 TL"},
      {ReportPeriod::thisMonth, "01.03.2025 - 31.03.2025", "2016,00 TL"},
  };
  for (const auto& c : cases) {
    QTest::mouseClick(tab->periodChip(c.period), Qt::LeftButton);
    ASSERT_TRUE(waitForReport(*tab));
    EXPECT_EQ(tab->rangeText(), QString::fromUtf8(c.range));
    EXPECT_EQ(cardValue(*tab, 0), QString::fromUtf8(c.revenue)) << c.range;
    // Exactly one chip is checked after each switch, so the chips behave as an exclusive group.
    for (ReportPeriod p :
         {ReportPeriod::thisMonth, ReportPeriod::lastMonth, ReportPeriod::thisYear, ReportPeriod::custom}) {
      EXPECT_EQ(tab->periodChip(p)->isChecked(), p == c.period);
    }
  }

  // "Özel Tarih" opens the picker on this month so far; a dismissed picker changes nothing.
  QTest::mouseClick(tab->periodChip(ReportPeriod::custom), Qt::LeftButton);
  // rangeDialog() returns the picker that the custom chip has just opened, and nullptr is treated
  // as a failure.
  DateRangeDialog* picker = tab->rangeDialog();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->start(), QDate(2025, 3, 1));
  EXPECT_EQ(picker->end(), QDate(2025, 3, 14));
  // The picker's bounds are checked against fixed dates, not against the clock.
  EXPECT_EQ(picker->startEdit()->minimumDate(), QDate(2020, 1, 1));
  EXPECT_EQ(picker->endEdit()->maximumDate(), QDate(2035, 1, 1));
  // Rejecting must restore the previous chip, because the click itself had already checked the
  // custom chip.
  picker->reject();
  EXPECT_EQ(tab->controller().period(), ReportPeriod::thisMonth);
  EXPECT_FALSE(tab->periodChip(ReportPeriod::custom)->isChecked());
  EXPECT_TRUE(tab->periodChip(ReportPeriod::thisMonth)->isChecked());

  QTest::mouseClick(tab->periodChip(ReportPeriod::custom), Qt::LeftButton);
  picker = tab->rangeDialog();
  ASSERT_NE(picker, nullptr);
  picker->startEdit()->setDate(QDate(2025, 3, 5));
  picker->endEdit()->setDate(QDate(2025, 3, 10));
  // Only accept() starts a new load for the picked range.
  picker->accept();
  ASSERT_TRUE(waitForReport(*tab));
  EXPECT_TRUE(tab->periodChip(ReportPeriod::custom)->isChecked());
  EXPECT_EQ(tab->rangeText(), QStringLiteral("05.03.2025 - 10.03.2025"));
  // Orders in the range fall on its first day (128) and its last day (256), so 128 + 256 = 384.
  EXPECT_EQ(cardValue(*tab, 0), QStringLiteral("384,00 TL"));

  // The picker opens again on the chosen days.
  QTest::mouseClick(tab->periodChip(ReportPeriod::custom), Qt::LeftButton);
  ASSERT_NE(tab->rangeDialog(), nullptr);
  EXPECT_EQ(tab->rangeDialog()->start(), QDate(2025, 3, 5));
  EXPECT_EQ(tab->rangeDialog()->end(), QDate(2025, 3, 10));
  tab->rangeDialog()->reject();
}

// Both files: byte-order mark once, ";" between fields, CR LF between rows, the period's orders in
// the report's order and every customer group (not only the five shown).
TEST_F(ReportsTabTest, ExportsBothCsvFilesOfThePeriod) {
  addWorkshopMonth();
  // A total of 99.999 tests rounding in the CSV, and the payment of 120 exceeds the total to test
  // overpayment; it becomes order 011.
  addOrder({OrderStatus::delivered, 99.999, 10, 120, kAyse, QStringLiteral("Ayşe Yılmaz"),
            LocalDateTime(2025, 3, 14, 9, 0)});
  auto tab = openTab();

  tab->ordersCsvButton()->click();
  // The file name's stamp comes from the test clock, down to the minute.
  const QString ordersPath = exportFolder() + QStringLiteral("/Plivan_Siparisler_20250314_1000.csv");
  ASSERT_NE(BottomMessage::current(tab.get()), nullptr);
  EXPECT_EQ(BottomMessage::current(tab.get())->text(),
            QStringLiteral("Siparişler CSV dosyası kaydedildi:\n") + ordersPath);
  EXPECT_EQ(BottomMessage::current(tab.get())->kind(), BottomMessage::Kind::success);
  QFile orders(ordersPath);
  ASSERT_TRUE(orders.open(QIODevice::ReadOnly));
  const QByteArray ordersBytes = orders.readAll();
  // The byte-order mark must appear exactly once, so the second check looks at the bytes that
  // follow it.
  ASSERT_TRUE(ordersBytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_FALSE(ordersBytes.mid(3).startsWith("\xEF\xBB\xBF"));
  const QStringList orderLines = lines(ordersBytes.mid(3));
  // Nine March orders from the fixture plus order 011 give ten rows, plus the header.
  ASSERT_EQ(orderLines.size(), 11);  // header and the ten orders of March
  EXPECT_EQ(
      orderLines[0],
      QStringLiteral("Sipariş No;Sipariş Başlığı;Müşteri;Durum;Ödeme Durumu;Toplam Tutar (TL);"
                     "Toplam Maliyet (TL);Tahsil Edilen (TL);Kalan Bakiye (TL);Net Kâr (TL);Sipariş Tarihi;"
                     "Teslim Tarihi;Arşiv;Notlar"));
  // Newest order first; an overpaid order owes 0.00.
  EXPECT_EQ(orderLines[1],
            QStringLiteral("SIP-2025-011;Sipariş 11;Ayşe Yılmaz;Teslim Edildi;Ödenmedi;100.00;10.00;"
                           "120.00;0.00;90.00;2025-03-14;;Hayır;"));
  // The remaining balance is 1000 − 600 = 400, and net profit is 1000 − 400 = 600. The delivery
  // date is empty because none was set.
  EXPECT_EQ(orderLines[2], QStringLiteral("SIP-2025-001;Sipariş 1;Ayşe Yılmaz;Teslim Edildi;Ödenmedi;1000.00;"
                                          "400.00;600.00;400.00;600.00;2025-03-13;;Hayır;"));
  EXPECT_EQ(orderLines[9], QStringLiteral("SIP-2025-007;Sipariş 7;Ece;Teslim Edildi;Ödenmedi;500.00;200.00;"
                                          "500.00;0.00;300.00;2025-03-11;;Evet;"));
  // Only orders in the period are exported, even though the trend uses the earlier one.
  EXPECT_TRUE(orderLines.filter(QStringLiteral("SIP-2025-010")).isEmpty());  // February's delivery

  tab->customersCsvButton()->click();
  const QString customersPath = exportFolder() + QStringLiteral("/Plivan_Musteri_Ozeti_20250314_1000.csv");
  EXPECT_EQ(BottomMessage::current(tab.get())->text(),
            QStringLiteral("Müşteri Özeti CSV dosyası kaydedildi:\n") + customersPath);
  QFile customers(customersPath);
  ASSERT_TRUE(customers.open(QIODevice::ReadOnly));
  // Every group is written, not only the five shown. The first group's sums include order 011:
  // 1000 + 300 + 99.999 rounds to 1400.00, and 600 + 180 + 89.999 rounds to 870.00.
  EXPECT_EQ(
      customers.readAll(),
      QStringLiteral("\uFEFFMüşteri Adı;Sipariş Sayısı;Toplam Ciro (TL);Net Kâr (TL);Bekleyen Alacak (TL)\r\n"
                     "Ayşe Yılmaz;3;1400.00;870.00;600.00\r\n"
                     "Ece;1;500.00;300.00;0.00\r\n"
                     "Bora Kaya;1;250.50;150.25;0.00\r\n"
                     "Cem;1;200.00;110.00;200.00\r\n"
                     "Deniz;1;0.00;0.00;0.00\r\n"
                     "Fatih;1;0.00;0.00;0.00\r\n"
                     "Gül;1;0.00;0.00;0.00")
          .toUtf8());
}

// Without data an export says so and writes nothing; a folder that cannot be written says why.
TEST_F(ReportsTabTest, CsvExportsReportEmptyPeriodsAndFailures) {
  // No orders are seeded, so both exports meet an empty report.
  auto tab = openTab();
  const struct {
    PlivanButton* button;
    const char* message;
  } empty[] = {
      {tab->ordersCsvButton(), "Dışa aktarılacak sipariş bulunamadı."},
      {tab->customersCsvButton(), "Dışa aktarılacak müşteri verisi bulunamadı."},
  };
  for (const auto& c : empty) {
    c.button->click();
    ASSERT_NE(BottomMessage::current(tab.get()), nullptr);
    EXPECT_EQ(BottomMessage::current(tab.get())->text(), QString::fromUtf8(c.message));
  }
  // The empty-data exports must leave the export folder without any file.
  EXPECT_TRUE(QDir(exportFolder()).entryList(QDir::Files).isEmpty());

  addOrder({OrderStatus::quote, 10, 0, 0, std::nullopt, std::nullopt, LocalDateTime(2025, 3, 2)});
  // The order was written after the tab opened, so the test waits for the tab's reload on local
  // writes to pick it up.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return tab->controller().report() && tab->controller().report()->periodOrders.size() == 1; },
      10000));
  // A regular file standing where the export folder should be makes the write fail.
  QFile blocker(folder_.filePath(QStringLiteral("dosya")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Changing the folder on a live controller affects the next export without reloading the report.
  tab->controller().setExportFolder(blocker.fileName());
  tab->ordersCsvButton()->click();
  ASSERT_NE(BottomMessage::current(tab.get()), nullptr);
  EXPECT_TRUE(BottomMessage::current(tab.get())->text().startsWith(QStringLiteral("CSV aktarma hatası: ")))
      << BottomMessage::current(tab.get())->text().toStdString();
  EXPECT_EQ(BottomMessage::current(tab.get())->kind(), BottomMessage::Kind::error);
}

// A report that cannot be computed shows SQLite's message and "Tekrar Dene", which loads again.
TEST_F(ReportsTabTest, FailedLoadShowsTheMessageAndRetries) {
  addOrder({OrderStatus::delivered, 75, 25, 0, std::nullopt, std::nullopt, LocalDateTime(2025, 3, 3)});
  // Renaming the table makes the report query fail with SQLite's own message, while the data is
  // kept for the retry.
  db().execute(QStringLiteral("ALTER TABLE orders RENAME TO orders_aside"));
  auto tab = openTab();
  EXPECT_TRUE(tab->isShowingError());
  EXPECT_FALSE(tab->isShowingReport());
  // The error text carries the database message through unchanged.
  EXPECT_TRUE(tab->errorText().contains(QStringLiteral("no such table: orders")))
      << tab->errorText().toStdString();
  EXPECT_EQ(tab->retryButton()->text(), QStringLiteral("Tekrar Dene"));

  // The table is restored before the press, so the retry's load can succeed.
  db().execute(QStringLiteral("ALTER TABLE orders_aside RENAME TO orders"));
  // press() is used rather than click(), so the retry is driven as a user would drive it.
  press(tab->retryButton());
  ASSERT_TRUE(waitForReport(*tab));
  EXPECT_FALSE(tab->isShowingError());
  ASSERT_TRUE(tab->isShowingReport());
  EXPECT_EQ(cardValue(*tab, 0), QStringLiteral("75,00 TL"));
}

// The tab follows writes made elsewhere in the program and rows a sync brought in.
TEST_F(ReportsTabTest, ReloadsOnLocalWritesAndOnSync) {
  auto tab = openTab();
  EXPECT_EQ(cardValue(*tab, 0), QStringLiteral("0,00 TL"));
  // The write goes through the repository, and the test expects the open tab to reload from it
  // without any further call.
  addOrder({OrderStatus::delivered, 42, 2, 0, std::nullopt, std::nullopt, LocalDateTime(2025, 3, 3)});
  EXPECT_TRUE(QTest::qWaitFor([&] { return cardValue(*tab, 0) == QStringLiteral("42,00 TL"); }, 10000));

  // A row that reached the file without the program's own connection seeing it.
  {
    // A second connection changes the file without the program's own write path, so no local-write
    // reload happens. The inner scope closes that connection before notify().
    auto other = SqliteDatabase::open(db().path());
    other->execute(QStringLiteral("UPDATE orders SET total_price = 50"));
  }
  // Only the sync notification triggers this reload; the card moves from 42 to 50.
  services_->syncNotifier.notify();
  EXPECT_TRUE(QTest::qWaitFor([&] { return cardValue(*tab, 0) == QStringLiteral("50,00 TL"); }, 10000));
}

// The report reads through a connection of its own while the program may be writing: a write that
// meets a read in progress waits for it instead of failing with "database is locked".
TEST_F(ReportsTabTest, WriteDuringAReportReadWaitsForIt) {
  // reading is released once the reader holds an open read transaction; release lets the reader
  // finish early.
  QSemaphore reading;
  QSemaphore release;
  const QString path = db().path();
  // The thread opens its own connection, as the report does, and keeps a transaction open across
  // the SELECT.
  std::unique_ptr<QThread> reader(QThread::create([&] {
    auto connection = SqliteDatabase::open(path);
    connection->execute(QStringLiteral("BEGIN"));
    connection->rawQuery(QStringLiteral("SELECT COUNT(*) FROM orders"));
    reading.release();
    // release is given only after addOrder returns, so the reader always holds its read for up to
    // 200 ms and the write really overlaps it.
    release.tryAcquire(1, 200);  // holds the read a moment, as a long report query does
    connection->execute(QStringLiteral("COMMIT"));
  }));
  reader->start();
  // Blocks until the read transaction exists, so the insert below is sure to meet it.
  reading.acquire();
  // The insert may have to wait for the reader's COMMIT; it must not throw a locking error.
  EXPECT_NO_THROW(
      addOrder({OrderStatus::quote, 5, 0, 0, std::nullopt, std::nullopt, LocalDateTime(2025, 3, 2)}));
  release.release();
  reader->wait();
  // Exactly one row, because the reader's COUNT(*) never writes.
  EXPECT_EQ(db().rowCount(QStringLiteral("orders")), 1);
}

// Period chips and buttons are named for screen readers and pressed through accessibility like clicks.
TEST_F(ReportsTabTest, ControlsAreNamedAndWorkThroughAccessibility) {
  auto tab = openTab();
  EXPECT_EQ(tab->periodChip(ReportPeriod::lastMonth)->accessibleName(), QStringLiteral("Geçen Ay"));
  EXPECT_EQ(tab->archivedSwitch()->track()->accessibleName(), QStringLiteral("Arşivliler:"));
  // Pressing the chip through accessibility must change the period just as a click does.
  press(tab->periodChip(ReportPeriod::thisYear));
  ASSERT_TRUE(waitForReport(*tab));
  EXPECT_EQ(tab->rangeText(), QStringLiteral("01.01.2025 - 31.12.2025"));
  // The year has no orders, so the export reports that there is nothing to export.
  press(tab->ordersCsvButton());
  ASSERT_NE(BottomMessage::current(tab.get()), nullptr);
  EXPECT_EQ(BottomMessage::current(tab.get())->text(),
            QStringLiteral("Dışa aktarılacak sipariş bulunamadı."));
}

// Four cards in a row from 900 pixels, two from 600, one below; charts side by side from 900.
TEST_F(ReportsTabTest, CardsAndChartsFollowTheWidth) {
  auto tab = openTab();
  const struct {
    int width;
    int columns;
    bool sideBySide;
  } cases[] = {{1280, 4, true}, {900, 4, true}, {899, 2, false}, {600, 2, false}, {599, 1, false}};
  for (const auto& c : cases) {
    tab->resize(c.width, 900);
    EXPECT_EQ(tab->cardColumns(), c.columns) << c.width;
    EXPECT_EQ(tab->chartsSideBySide(), c.sideBySide) << c.width;
  }
}

}  // namespace
}  // namespace plivan::test
