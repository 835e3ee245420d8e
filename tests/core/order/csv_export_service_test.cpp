/*
 * Checks the three CSV exports of CsvExportService: jobs, orders and a per-customer financial
 * summary. Each export is one string that starts with a byte-order mark, joins rows with CRLF,
 * separates cells with semicolons and has no trailing line break. Text cells are quoted or
 * prefixed so spreadsheets read them as text. Numbers use fixed decimals, and status codes become
 * labels.
 */
#include "core/order/csv_export_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plivan::test {
namespace {

// Drops the leading byte-order mark and splits on CRLF; since no row ends with CRLF, no empty last
// element appears.
QStringList rowsOf(const QString& csv) {
  return csv.mid(1).split(QStringLiteral("\r\n"));
}

// An empty input still gives the header row: 17 columns for jobs, 14 for orders and 5 for the
// summary.
TEST(CsvExportServiceTest, EmptyExportsAreBomAndHeader) {
  const QString jobs = CsvExportService::exportJobsToCsv({});
  EXPECT_TRUE(jobs.startsWith(QChar(0xFEFF)));
  EXPECT_FALSE(jobs.endsWith(QStringLiteral("\r\n")));
  ASSERT_EQ(rowsOf(jobs).size(), 1);
  EXPECT_EQ(rowsOf(jobs)[0].split(QLatin1Char(';')).size(), 17);
  EXPECT_TRUE(rowsOf(jobs)[0].startsWith(QStringLiteral("Tarih;İş Adı;Müşteri;Yazıcı;Baskı Süresi (saat)")));
  EXPECT_EQ(rowsOf(CsvExportService::exportOrdersToCsv({}))[0].split(QLatin1Char(';')).size(), 14);
  EXPECT_EQ(rowsOf(CsvExportService::exportCustomerFinancialSummaryToCsv({}))[0],
            QStringLiteral("Müşteri Adı;Sipariş Sayısı;Toplam Ciro (TL);Net Kâr (TL);Bekleyen Alacak (TL)"));

  // The bytes on disk begin with the UTF-8 byte-order mark.
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("a.csv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(jobs.toUtf8());
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // U+FEFF encodes in UTF-8 as these three bytes.
  EXPECT_EQ(file.read(3), QByteArray("\xEF\xBB\xBF"));
}

// Cells holding a semicolon, a quote, leading or trailing space or a newline are quoted, with
// inner quotes doubled. Cells starting with =, +, -, @ or a tab get a leading apostrophe. The
// HYPERLINK case needs both: the apostrophe first, then quoting.
TEST(CsvExportServiceTest, TextCellsAreQuotedAndDefused) {
  struct Case {
    QString name;
    QString cell;
  };
  const Case cases[] = {
      {QStringLiteral("Vazo; büyük"), QStringLiteral("\"Vazo; büyük\"")},
      {QStringLiteral("12\" boru"), QStringLiteral("\"12\"\" boru\"")},
      {QStringLiteral("Ali "), QStringLiteral("\"Ali \"")},
      {QStringLiteral(" Ali"), QStringLiteral("\" Ali\"")},
      {QStringLiteral("satır\nsatır"), QStringLiteral("\"satır\nsatır\"")},
      {QStringLiteral("=1+1"), QStringLiteral("'=1+1")},
      {QStringLiteral("+90 532"), QStringLiteral("'+90 532")},
      {QStringLiteral("-2"), QStringLiteral("'-2")},
      {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
      {QStringLiteral("\tx"), QStringLiteral("'\tx")},
      {QStringLiteral("=HYPERLINK(\"a\";\"b\")"), QStringLiteral("\"'=HYPERLINK(\"\"a\"\";\"\"b\"\")\"")},
      {QStringLiteral("Düz"), QStringLiteral("Düz")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The numeric cells use two decimals, and a negative number is not prefixed, unlike a text
    // cell starting with "-".
    const QString csv = CsvExportService::exportCustomerFinancialSummaryToCsv({{c.name, 2, -5, -5, 0}});
    // The part after the first CRLF is the only data row.
    EXPECT_EQ(csv.mid(csv.indexOf(QStringLiteral("\r\n")) + 2),
              c.cell + QStringLiteral(";2;-5.00;-5.00;0.00"));
  }
}

// Hours and money use two decimals and grams and percentages one: 12.345 gives 12.3, a failure
// rate of 0.05 gives 5.0 and 10.004 gives 10.00. A NaN profit prints as NaN, and the time is cut
// to minutes.
TEST(CsvExportServiceTest, JobRowUsesFixedDecimals) {
  PrintJobEntity job;
  job.createdAt = LocalDateTime(2025, 3, 4, 9, 5, 7, 123456);
  job.jobName = QStringLiteral("Vazo");
  job.printerName = QStringLiteral("Bambu X1C");
  job.printTimeHours = 2.5;
  job.manualLaborHours = 0.25;
  job.totalFilamentGrams = 12.345;
  job.failureRate = 0.05;
  job.subtotal = 10.004;
  job.riskCost = 10.53;
  job.sellingPriceNet = 20;
  job.sellingPriceGross = 24;
  job.netProfit = std::numeric_limits<double>::quiet_NaN();
  job.profitMarginPercent = 33.333;
  job.markupPercent = 100;
  job.notes = QStringLiteral("\"acil\"");
  // Row 2 is the second of two identical jobs, after the header. The missing customer leaves an
  // empty cell, and the quoted notes have their quotes doubled.
  EXPECT_EQ(
      rowsOf(CsvExportService::exportJobsToCsv({job, job})).at(2),
      QStringLiteral("2025-03-04 09:05;Vazo;;Bambu X1C;2.50;0.25;12.3;5.0;10.00;10.53;20.00;24.00;NaN;33.3;"
                     "100.0;completed;\"\"\"acil\"\"\""));
}

// The balance is total minus paid but never below zero: 100 − 120 gives 0.00 and 100 − 40 gives
// 60.00, while profit 100 − 130.5 stays −30.50. Known status codes get labels and "odd" is written
// as is. Archived prints as Evet or Hayır, and a missing delivery date leaves an empty cell.
TEST(CsvExportServiceTest, OrderRowShowsLabelsAndNeverNegativeBalance) {
  OrderEntity order;
  order.orderNumber = QStringLiteral("SIP-20250314-01AB");
  order.title = QStringLiteral("Raf");
  order.status = QStringLiteral("in_production");
  order.paymentStatus = QStringLiteral("paid");
  order.totalPrice = 100;
  order.totalCost = 130.5;
  order.paidAmount = 120;
  order.orderDate = LocalDateTime(2025, 3, 14, 23, 59);
  order.isArchived = true;
  OrderEntity other = order;
  other.status = QStringLiteral("odd");
  other.paymentStatus = QStringLiteral("partially_paid");
  other.paidAmount = 40;
  other.deliveryDate = LocalDateTime(2025, 4, 1);
  other.isArchived = false;
  other.customerName = QStringLiteral("Ayşe");
  const QStringList rows = rowsOf(CsvExportService::exportOrdersToCsv({order, other}));
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1], QStringLiteral("SIP-20250314-01AB;Raf;;Baskıda;Ödendi;100.00;130.50;120.00;0.00;-30.50;"
                                    "2025-03-14;;Evet;"));
  EXPECT_EQ(rows[2],
            QStringLiteral("SIP-20250314-01AB;Raf;Ayşe;odd;Kısmi Ödendi;100.00;130.50;40.00;60.00;-30.50;"
                           "2025-03-14;2025-04-01;Hayır;"));
}

}  // namespace
}  // namespace plivan::test
