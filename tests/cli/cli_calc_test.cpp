/*
 * Runs the command-line tool at test::cliPath() as a child process and checks its calc subcommand.
 * Calc reads a JSON job from standard input, from "-" or from a named file, and prints one JSON
 * line of formatted costs and prices. Exit code 0 means success, 2 means rejected input with the
 * message on the last line of standard error, and 1 means a usage error.
 */
#include "support/test_paths.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plivan {
namespace {

struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
  // Trims and takes the last line, so any earlier lines the tool writes to standard error do not
  // affect the check.
  QString lastErrorLine() const { return err.trimmed().split(QLatin1Char('\n')).last(); }
};

// Writing the input and then closing the write channel gives the tool end of file on stdin; a tool
// reading stdin to the end would otherwise hang until the 30 s wait fails.
CliRun runCli(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  process.start(test::cliPath(), arguments);
  EXPECT_TRUE(process.waitForStarted());
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// One 100 g filament at 600 per kg, a 5 h print at 150 W, an electricity price written as the
// comma-decimal string "3,5", 20% VAT and a 20% marketplace commission on the VAT-included price
// plus a fixed fee of 10, priced in margin mode at 30%.
const QByteArray kWorkedExample = R"({"filaments":[{"weightGrams":100,"pricePerKg":"600"}],"printTimeHours":5,
  "printerPowerWatts":150,"electricityPricePerKwh":"3,5","printerPurchasePrice":20000,"printerLifespanHours":5000,
  "annualMaintenanceCost":1000,"annualWorkingHours":2000,"hardwareItems":[{"name":"Vida","quantity":4,"unitPrice":2.5}],
  "manualLaborHours":0.5,"laborRate":100,"packagingAndShippingCost":15,"failureRatePercent":10,
  "vat":{"enabled":true,"ratePercent":20},"marketplace":{"enabled":true,"commissionPercent":20,"fixedFee":10,
  "commissionBase":"vatIncluded","commissionVatIsCost":false},"mode":{"kind":"margin","percent":30}})";

TEST(CliCalcTest, PricesTheJobFromStandardInputOrAFile) {
  // Material 100 g × 0.6 = 60, electricity 0.75 kWh × 3.5 = 2.625 → 2.63, depreciation plus
  // maintenance 5 × (4 + 0.5) = 22.50, labour 50 and hardware 4 × 2.5 = 10. With packaging 15 the
  // subtotal is 160.13, and a 10% failure rate gives a risk cost of 160.13 / 0.9 = 177.92. Solving
  // N − 177.92 − (0.2 × 1.2N + 10) = 0.3N gives a net price of 408.52. The gross price is 490.22,
  // the commission 98.04 + 10 = 108.04, and the profit 122.56, a 30.0% margin and a 68.9% markup.
  const QString expected = QStringLiteral(
      R"({"subtotal":"160.13","riskCost":"177.92","materialCost":"60.00","electricityCost":"2.63",)"
      R"("depreciationCost":"22.50","consumablesCost":"0.00","laborCost":"50.00","machineSupervisionCost":"0.00",)"
      R"("overheadCost":"0.00","hardwareCost":"10.00","packagingAndShippingCost":"15.00","netPrice":"408.52",)"
      R"("grossPrice":"490.22","vatAmount":"81.70","commissionAmount":"108.04","netProfit":"122.56",)"
      R"("profitMarginPercent":"30.0","markupPercent":"68.9","costPerGram":"1.78","piecesPerKgFilament":"10.0",)"
      R"("highestCostItemName":"Malzeme","highestCostItemAmount":"60.00"})"
      "\n");
  const CliRun fromStdin = runCli({QStringLiteral("calc")}, kWorkedExample);
  EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err.toStdString();
  EXPECT_EQ(fromStdin.out, expected);

  QTemporaryDir dir;
  // The non-ASCII file name checks that a path argument with such characters still reaches the
  // file.
  const QString path = dir.filePath(QStringLiteral("iş.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kWorkedExample);
  file.close();
  const CliRun fromFile = runCli({QStringLiteral("calc"), path});
  EXPECT_EQ(fromFile.exitCode, 0);
  EXPECT_EQ(fromFile.out, expected);
}

TEST(CliCalcTest, RejectedInputExitsTwoWithTheMessageLast) {
  QByteArray negativeTime = kWorkedExample;
  // The time is given as the string "-1", so a numeric string is still read as a number and then
  // rejected as negative.
  negativeTime.replace("\"printTimeHours\":5", "\"printTimeHours\":\"-1\"");
  QByteArray combined = kWorkedExample;
  // A 90% margin together with the 20% commission reaches 100% or more, so no price can meet both.
  combined.replace("\"percent\":30", "\"percent\":90");
  const struct {
    QByteArray input;
    const char* message;
  } cases[] = {
      {negativeTime, "Baskı süresi negatif olamaz."},
      {combined,
       "Komisyon ve kâr marjı toplamı %100 veya üzeri olamaz; bu oranlarla kâr elde etmek matematiksel "
       "olarak "
       "imkansızdır."},
      {"{\"filaments\":[]}", "Eksik alan: printTimeHours"},
  };
  for (const auto& c : cases) {
    // "-" is passed explicitly here and should behave like the bare calc call, reading stdin.
    const CliRun run = runCli({QStringLiteral("calc"), QStringLiteral("-")}, c.input);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.lastErrorLine(), QString::fromUtf8(c.message));
  }
  // Malformed JSON and an unreadable file are checked only by the start of the message, since the
  // rest carries the parser's or the system's detail.
  const CliRun malformed = runCli({QStringLiteral("calc")}, "{\"filaments\": [");
  EXPECT_EQ(malformed.exitCode, 2);
  EXPECT_TRUE(malformed.lastErrorLine().startsWith(QStringLiteral("Geçersiz JSON")));
  const CliRun missingFile = runCli({QStringLiteral("calc"), QStringLiteral("/nonexistent/input.json")});
  EXPECT_EQ(missingFile.exitCode, 2);
  EXPECT_TRUE(missingFile.lastErrorLine().startsWith(QStringLiteral("Dosya okunamadı")));
}

TEST(CliCalcTest, HelpAndUsage) {
  const CliRun help = runCli({QStringLiteral("help"), QStringLiteral("calc")});
  EXPECT_EQ(help.exitCode, 0);
  // Help for calc lists the input field names, such as failureRatePercent.
  EXPECT_TRUE(help.out.contains(QStringLiteral("failureRatePercent")));
  const CliRun overview = runCli({QStringLiteral("--help")});
  EXPECT_EQ(overview.exitCode, 0);
  EXPECT_TRUE(overview.out.contains(QStringLiteral("calc")));
  // An unknown subcommand, an extra argument and no arguments at all are usage errors, exit code
  // 1.
  EXPECT_EQ(runCli({QStringLiteral("frobnicate")}).exitCode, 1);
  EXPECT_EQ(runCli({QStringLiteral("calc"), QStringLiteral("a"), QStringLiteral("b")}).exitCode, 1);
  EXPECT_EQ(runCli({}).exitCode, 1);
}

}  // namespace
}  // namespace plivan
