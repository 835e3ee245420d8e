// Database speed: reading the whole print history, and creating plus seeding a new file.
#include "base/time/system_clock.h"
#include "core/calculation/calculation_result.h"
#include "core/calculation/calculation_snapshots.h"
#include "core/calculation/print_job_converter.h"
#include "data/database/app_database.h"
#include "data/database/database_seeder.h"
#include "data/database/sqlite_transaction.h"
#include "data/repositories/print_job_repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace plivan {
namespace {

// One clock instance shared by the database, the repositories and the print-job converter.
const SystemClock systemClock;

constexpr int kJobs = 10000;

// Builds a Decimal from an integer in 10 000 to 909 999 and a second argument of 2. For example, i
// = 0 with salt 1 gives 10 000 + 104 729, which is 114 729. Different salts give each field of one
// job a different value.
Decimal money(int i, int salt) {
  return Decimal(mpz_class(10000 + (i * 7919 + salt * 104729) % 900000), 2);
}

// Builds the breakdown so that each total is larger than the part before it: subtotal, then risk,
// then net, then gross. It converts the result through PrintJobConverter, then overwrites id and
// createdAt so that ids are distinct and dates are spread out.
PrintJobEntity realisticJob(int i) {
  CalculationResult result;
  CostBreakdown& b = result.breakdown;
  b.materialCost = money(i, 1);
  b.electricityCost = money(i, 2);
  b.depreciationCost = money(i, 3);
  b.laborCost = money(i, 4);
  b.subtotal = b.materialCost + b.electricityCost + b.depreciationCost + b.laborCost;
  b.riskCost = b.subtotal + money(i, 5);
  b.highestCostItemName = QStringLiteral("Malzeme");
  b.highestCostItemAmount = b.materialCost;
  result.netPrice = b.riskCost + money(i, 6);
  result.grossPrice = result.netPrice + money(i, 7);
  result.vatAmount = money(i, 8);
  result.netProfit = money(i, 9);
  result.profitMarginPercent = Decimal(mpz_class(123456 + i), 4);
  result.markupPercent = Decimal(mpz_class(654321 + i), 4);
  InputSnapshotFields fields;
  fields.jobName = QStringLiteral("Vazo %1").arg(i);
  fields.customerName = QStringLiteral("Müşteri %1").arg(i % 97);
  fields.printerName = QStringLiteral("Bambu Lab P1S");
  fields.printTimeHours = QStringLiteral("3,5");
  fields.manualLaborHours = QStringLiteral("0,25");
  fields.electricityPrice = QStringLiteral("3,50");
  fields.laborRate = QStringLiteral("100,00");
  fields.failureRate = QStringLiteral("5");
  fields.targetProfit = QStringLiteral("30");
  nlohmann::ordered_json input = CalculationSnapshots::inputSnapshot(fields);
  PrintJobEntity job = PrintJobConverter::fromCalculation(
      {fields.jobName, fields.customerName, fields.printerName, input, result, 0.05, 0.25, 3.5, 123.4,
       QStringLiteral("seed_printer_1"), QStringLiteral("vazo_%1.gcode").arg(i), QStringLiteral("gcode")},
      systemClock);
  job.id = QString::number(1740000000000000LL + i);
  // Minute and second are both i % 60, and the day stays within 1 to 28, so every date is valid.
  job.createdAt = LocalDateTime(2025, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, i % 1000000);
  return job;
}

// One file with the history, shared by both sides of the comparison.
class HistoryFile {
 public:
  // All 10 000 inserts run inside one transaction and are committed once. The file is built before
  // either benchmark that reads it.
  HistoryFile() : path_(dir_.filePath(QStringLiteral("history.db"))) {
    auto database = AppDatabase::openAt(path_, systemClock);
    SqliteTransaction transaction(*database);
    PrintJobRepository repository(*database, systemClock);
    for (int i = 0; i < kJobs; ++i) repository.insert(realisticJob(i));
    transaction.commit();
  }
  const QString& path() const { return path_; }

 private:
  QTemporaryDir dir_;
  QString path_;
};

// Built on the first call and shared, so both benchmarks read the same file.
const HistoryFile& historyFile() {
  static const HistoryFile file;
  return file;
}

void BM_PrintJobRepositoryGetAll(benchmark::State& state) {
  // The file is opened once, outside the loop, so only getAll is timed. The size check catches a
  // short read.
  auto database = AppDatabase::openAt(historyFile().path(), systemClock);
  PrintJobRepository repository(*database, systemClock);
  for (auto _ : state) {
    auto jobs = repository.getAll();
    if (jobs.size() != kJobs) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(jobs);
  }
}
BENCHMARK(BM_PrintJobRepositoryGetAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the sqlite3 shell printing the same query to /dev/null, process start included.
void BM_Sqlite3ShellSelectAll(benchmark::State& state) {
  // The path is wrapped in single quotes for the shell. A nonzero exit status from std::system
  // marks the run as failed instead of reporting a time.
  const std::string command = "sqlite3 '" + historyFile().path().toStdString() +
                              "' 'SELECT * FROM print_jobs ORDER BY created_at DESC' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 shell failed");
  }
}
BENCHMARK(BM_Sqlite3ShellSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration creates a new numbered file and seeds it, and both steps are timed. Closing the
// database by reset before removing the file, and the removal itself, happen while timing is
// paused.
void BM_CreateAndSeedNewFile(benchmark::State& state) {
  QTemporaryDir dir;
  int n = 0;
  for (auto _ : state) {
    const QString path = dir.filePath(QStringLiteral("new%1.db").arg(n++));
    auto database = AppDatabase::openAt(path, systemClock);
    DatabaseSeeder::seedIfEmpty(*database, systemClock);
    state.PauseTiming();
    database.reset();
    QFile::remove(path);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateAndSeedNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plivan
