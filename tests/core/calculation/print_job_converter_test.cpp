/*
 * Tests PrintJobConverter against a real AppDatabase file in a temporary directory. A
 * PrintJobEntity built from a CalculationResult keeps full-precision doubles, while its result
 * snapshot holds rounded text. The entity is inserted through PrintJobRepository and its row is
 * read back. SetUp opens a fresh database for each test, and stored fetches one row by id.
 */
#include "core/calculation/print_job_converter.h"

#include "base/time/system_clock.h"
#include "core/calculation/calculation_result.h"
#include "data/database/app_database.h"
#include "data/repositories/print_job_repository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace plivan::test {
namespace {

QString utf8(const char* text) {
  return QString::fromUtf8(text);
}

class PrintJobConverterTest : public ::testing::Test {
 protected:
  // The database file lives inside dir_, so each test starts with an empty database.
  void SetUp() override { db_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("3d_tornela.db")), clock_); }
  Row stored(const char* table, const QString& id) {
    // Filters on "id = ?" with the bound id, limits the query to one row and takes the first.
    return db_->query(QString::fromLatin1(table), {QStringLiteral("id = ?"), {id}, {}, 1}).at(0);
  }

  // Members are destroyed in reverse order, so db_ closes before dir_ removes the directory
  // holding its file.
  QTemporaryDir dir_;
  SystemClock clock_;
  std::unique_ptr<SqliteDatabase> db_;
};

TEST_F(PrintJobConverterTest, PrintJobFromCalculationKeepsUnroundedFigures) {
  CalculationResult result;
  result.netPrice = Decimal::parse("1234.5");
  result.grossPrice = Decimal::parse("1481.4049");
  result.breakdown.subtotal = Decimal::parse("100.125");
  result.profitMarginPercent = Decimal::parse("12.345");
  nlohmann::ordered_json input = {{"jobName", "Vazo"}, {"printerName", "Yazıcı"}};
  // The printer id is std::nullopt, which is why the stored printer_id column is checked as null
  // below.
  const PrintJobEntity job = PrintJobConverter::fromCalculation(
      {QStringLiteral("Vazo"), std::nullopt, utf8("Varsayılan Yazıcı"), input, result, 0.05, 0.5, 2.0, 120.0},
      clock_);
  // Prices and percentages are copied as doubles without rounding.
  EXPECT_EQ(job.sellingPriceNet, 1234.5);
  EXPECT_EQ(job.sellingPriceGross, 1481.4049);
  EXPECT_EQ(job.subtotal, 100.125);
  EXPECT_EQ(job.profitMarginPercent, 12.345);
  const auto snapshot = PrintJobConverter::resultSnapshot(job);
  // The snapshot rounds its text: 1481.4049 becomes "1481.40" and 12.345 becomes "12.3".
  EXPECT_EQ(snapshot.value(QStringLiteral("netPrice")), QStringLiteral("1234.50"));
  EXPECT_EQ(snapshot.value(QStringLiteral("grossPrice")), QStringLiteral("1481.40"));
  EXPECT_EQ(snapshot.value(QStringLiteral("profitMarginPercent")), QStringLiteral("12.3"));
  // The input snapshot is the given JSON written compactly with its key order kept.
  EXPECT_EQ(job.inputSnapshotJson, utf8(R"({"jobName":"Vazo","printerName":"Yazıcı"})"));
  EXPECT_EQ(job.status, QStringLiteral("completed"));
  EXPECT_FALSE(job.notes);

  PrintJobRepository(*db_, clock_).insert(job);
  const Row row = stored("print_jobs", job.id);
  EXPECT_TRUE(row[QStringLiteral("printer_id")].isNull());
  EXPECT_EQ(row[QStringLiteral("printer_name")].toText(), utf8("Varsayılan Yazıcı"));
  // The net price comes back from the row unrounded, as the double 1234.5.
  EXPECT_EQ(row[QStringLiteral("selling_price_net")], Value(1234.5));

  // A snapshot text that is not a JSON object, or is empty, reads as an empty map instead of
  // failing.
  for (const char* damaged : {"[1,2]", "\"x\"", "{bozuk", ""}) {
    PrintJobEntity broken = job;
    broken.resultSnapshotJson = QString::fromLatin1(damaged);
    EXPECT_TRUE(PrintJobConverter::resultSnapshot(broken).isEmpty()) << damaged;
  }
}

}  // namespace
}  // namespace plivan::test
