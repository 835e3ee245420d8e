/*
 * Runs the command-line tool as a child process against the fixture's database file and checks the
 * JSON report, the CSV order export, the spool list, and exit code 1 for bad arguments. Orders are
 * inserted straight through OrderRepository, bypassing the service, so their totals and paid
 * amounts are exactly what the report sums.
 */
#include "core/order/order_status.h"
#include "core/stock/stock_service.h"
#include "data/repositories/order_repository.h"
#include "order_test_support.h"
#include "support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <nlohmann/json.hpp>

namespace plivan::test {
namespace {

class ReportCommandsTest : public ServiceDbTest {
 protected:
  struct Result {
    int exitCode;
    QByteArray out;
    QString lastErrorLine;
  };
  // Sets PLIVAN_DB_PATH to the file the fixture opened, so the child reads the rows this process
  // wrote. It waits up to 60 s, keeps stdout raw for JSON parsing, and keeps only the last
  // non-empty stderr line for failure messages.
  Result run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PLIVAN_DB_PATH"), dir_.filePath(QStringLiteral("siparis.db")));
    process.setProcessEnvironment(environment);
    process.start(cliPath(), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    const QStringList errors =
        QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {process.exitCode(), process.readAllStandardOutput(),
            errors.isEmpty() ? QString() : errors.last()};
  }
  // The order number is set to the id so it can be recognised in the outputs, the cost is half the
  // total, and every order gets the same date, which lies inside the custom period the tests use.
  void addOrder(const QString& id, const QString& status, double total, double paid, const QString& title) {
    OrderEntity order;
    order.id = id;
    order.orderNumber = id;
    order.title = title;
    order.status = status;
    order.totalPrice = total;
    order.totalCost = total / 2;
    order.paidAmount = paid;
    order.orderDate = LocalDateTime(2025, 3, 10, 12, 0);
    OrderRepository(*db_, clock_).insert(order);
  }
};

TEST_F(ReportCommandsTest, ReportAndExportsReadTheDatabase) {
  // The delivered order has a title beginning with '=', which the CSV export must write so it is
  // not read as a formula.
  addOrder(QStringLiteral("ord_1"), OrderStatus::delivered, 100, 40, QStringLiteral("=cmd|' /C calc'!A0"));
  addOrder(QStringLiteral("ord_2"), OrderStatus::cancelled, 70, 20, QStringLiteral("Raf"));
  // The 50 g spool is expected to be reported as low stock.
  StockService(*db_, clock_).createSpool({.materialId = QStringLiteral("m"), .initialWeightGrams = 50});

  const QStringList period{QStringLiteral("--period"), QStringLiteral("custom"),
                           QStringLiteral("--from"),   QStringLiteral("2025-03-01"),
                           QStringLiteral("--to"),     QStringLiteral("2025-03-31")};
  const Result report = run(QStringList{QStringLiteral("report")} + period);
  ASSERT_EQ(report.exitCode, 0) << report.lastErrorLine.toStdString();
  // ordered_json keeps the tool's key order, so the first key can be checked.
  const auto json = nlohmann::ordered_json::parse(report.out.toStdString());
  EXPECT_EQ(json.begin().key(), "periodStart");
  // A custom period ends at the last millisecond of the --to day.
  EXPECT_EQ(json["periodEnd"], "2025-03-31T23:59:59.999");
  // Only the delivered order counts as revenue; outstanding 60 = 100 − 40, since the cancelled
  // order's 70 − 20 is left out; its paid 20 is reported as a cancelled prepayment.
  EXPECT_EQ(json["deliveredRevenue"], 100.0);
  EXPECT_EQ(json["outstandingReceivables"], 60.0);
  EXPECT_EQ(json["cancelledPrepayments"], 20.0);
  EXPECT_EQ(json["statusCounts"].dump(),
            R"({"quote":0,"confirmed":0,"in_production":0,"delivered":1,"cancelled":1})");
  EXPECT_EQ(json["monthlyTrends"].size(), 6u);
  // Same order date: the newer record comes first.
  EXPECT_EQ(json["periodOrders"].dump(), R"(["ord_2","ord_1"])");
  EXPECT_EQ(json["lowStockSpools"].size(), 1u);

  const QString out = dir_.filePath(QStringLiteral("siparisler.csv"));
  const Result exported = run(QStringList{QStringLiteral("export"), QStringLiteral("orders")} + period +
                              QStringList{QStringLiteral("--out"), out});
  ASSERT_EQ(exported.exitCode, 0) << exported.lastErrorLine.toStdString();
  // The export command prints the path it wrote on stdout.
  EXPECT_EQ(QString::fromUtf8(exported.out).trimmed(), out);
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The file starts with a UTF-8 byte order mark and uses CRLF line ends.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(bytes.count("\r\n"), 2);
  // Fields are separated by ';', and the title beginning with '=' gets a leading apostrophe so a
  // spreadsheet reads it as text.
  EXPECT_TRUE(bytes.contains("ord_1;'=cmd|' /C calc'!A0;"));

  const Result spools = run({QStringLiteral("spools")});
  ASSERT_EQ(spools.exitCode, 0);
  const auto list = nlohmann::ordered_json::parse(spools.out.toStdString());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["remainingGrams"], 50.0);
  EXPECT_EQ(list[0]["isLowStock"], true);
}

TEST_F(ReportCommandsTest, BadArgumentsAreUsageErrors) {
  // Each of these must fail with exit code 1: an unknown period, --from without --period custom, a
  // --to date not in yyyy-MM-dd form, an export without --out, an unknown export kind, and an
  // unknown option to spools.
  const QStringList cases[] = {
      {QStringLiteral("report"), QStringLiteral("--period"), QStringLiteral("weekly")},
      {QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("2025-03-01")},
      {QStringLiteral("report"), QStringLiteral("--period"), QStringLiteral("custom"), QStringLiteral("--to"),
       QStringLiteral("31.03.2025")},
      {QStringLiteral("export"), QStringLiteral("orders")},
      {QStringLiteral("export"), QStringLiteral("invoices"), QStringLiteral("--out"),
       QStringLiteral("x.csv")},
      {QStringLiteral("spools"), QStringLiteral("--all")},
  };
  for (const QStringList& arguments : cases) {
    EXPECT_EQ(run(arguments).exitCode, 1) << arguments.join(QLatin1Char(' ')).toStdString();
  }
}

}  // namespace
}  // namespace plivan::test
