// The history over a busy workshop's file of 100 000 saved jobs: the first paint after opening the
// destination, the longest stall while scrolling from top to bottom, the memory the list holds,
// and the time from "Sil" to the updated list. The first paint is compared in the same run with
// the sqlite3 shell reading the first 50 rows of the same query.
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "data/repositories/print_job_repository.h"
#include "ui/screens/history/history_job_model.h"
#include "ui/screens/history/history_screen.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace plivan {
namespace {

constexpr int kJobs = 100000;
const SystemClock systemClock;

QApplication& application() {
  return benchApplication("bench_history");
}

// A result snapshot of the size the calculator writes (22 keys).
QString snapshotText(int i) {
  QString text = QStringLiteral("{");
  for (int key = 0; key < 22; ++key) {
    if (key > 0) text += QLatin1Char(',');
    text += QStringLiteral("\"key%1\":\"%2.%3\"")
                .arg(key)
                .arg(100 + (i + key) % 900)
                .arg(i % 100, 2, 10, QLatin1Char('0'));
  }
  return text + QStringLiteral(",\"vatAmount\":\"20.00\"}");
}

PrintJobEntity benchJob(int i) {
  PrintJobEntity job;
  job.id = QString::number(1700000000000000LL + i);
  job.jobName = QStringLiteral("Müşteri parçası %1").arg(i);
  if (i % 3 == 0) job.customerName = QStringLiteral("Atölye Müşterisi %1").arg(i % 400);
  if (i % 4 == 0) job.sourceFileName = QStringLiteral("parca_%1.gcode").arg(i);
  job.printerName = QStringLiteral("Bambu Lab P1S");
  job.printTimeHours = 1.5 + (i % 40) * 0.25;
  job.manualLaborHours = 0.5;
  job.totalFilamentGrams = 20 + (i % 300);
  job.failureRate = 0.05;
  // One job per 5 minutes, the newest last.
  job.createdAt =
      LocalDateTime::fromEpochMicroseconds(1600000000000000LL + static_cast<long long>(i) * 300000000LL);
  job.inputSnapshotJson = snapshotText(i + 7);
  job.resultSnapshotJson = snapshotText(i);
  job.subtotal = 80 + i % 50;
  job.riskCost = job.subtotal * 1.05;
  job.sellingPriceNet = job.riskCost * 1.4;
  job.sellingPriceGross = job.sellingPriceNet * 1.2;
  job.netProfit = job.sellingPriceNet - job.riskCost;
  job.profitMarginPercent = 28.6;
  job.markupPercent = 40;
  return job;
}

// One database file of 100 000 jobs, made once for every benchmark of the run.
struct BusyFile {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("busy.db"));
  std::unique_ptr<SqliteDatabase> database;
  SyncUpdateNotifier syncNotifier;

  BusyFile() {
    database = AppDatabase::openAt(path, systemClock);
    SqliteTransaction transaction(*database);
    PrintJobRepository jobs(*database, systemClock);
    for (int i = 0; i < kJobs; ++i) jobs.insert(benchJob(i));
    transaction.commit();
    QCoreApplication::processEvents();
  }
};

BusyFile& busyFile() {
  static BusyFile file;
  return file;
}

// CPU time of this thread in ms: on a shared, loaded machine the wall clock also counts the time
// other processes held the cores.
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double residentMegabytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

std::unique_ptr<HistoryScreen> openScreen(BusyFile& file) {
  auto screen = std::make_unique<HistoryScreen>(*file.database, systemClock, file.syncNotifier);
  screen->resize(1280, 800);
  screen->show();
  return screen;
}

// The sqlite3 shell reading the first 50 rows of the list's query from the same file, in ms.
double shellMilliseconds(const QString& path) {
  const QString query = QStringLiteral(
      "SELECT id, job_name, customer_name, printer_name, source_file_name, created_at, print_time_hours, "
      "total_filament_grams, selling_price_gross, net_profit, profit_margin_percent FROM print_jobs "
      "ORDER BY created_at DESC LIMIT 50 OFFSET 0;");
  QElapsedTimer timer;
  timer.start();
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {path, query});
  shell.waitForFinished(10000);
  const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  return shell.exitCode() == 0 && shell.readAllStandardOutput().count('\n') == 50 ? elapsed : -1;
}

void BM_HistoryFirstPaint(benchmark::State& state) {
  application();
  BusyFile& file = busyFile();
  double slowest = 0;
  double total = 0;
  double cpuSlowest = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMilliseconds();
    auto screen = openScreen(file);
    screen->grab();
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    cpuSlowest = std::max(cpuSlowest, threadCpuMilliseconds() - cpuStart);
    slowest = std::max(slowest, elapsed);
    total += elapsed;
    state.PauseTiming();
    benchmark::DoNotOptimize(screen->model()->rowCount());
    screen.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  double shell = 0;
  for (int run = 0; run < 5; ++run) shell += shellMilliseconds(file.path);
  shell /= 5;
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["paint_ms_mean"] = mean;
  state.counters["paint_ms_max"] = slowest;
  state.counters["paint_cpu_ms_max"] = cpuSlowest;
  state.counters["sqlite3_shell_ms"] = shell;
  state.counters["ratio_to_shell"] = shell > 0 ? mean / shell : -1;
}
BENCHMARK(BM_HistoryFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// Page by page over the first 2 000 cards, then the scroll bar dragged to the bottom in 400 jumps
// (each lands on rows never read before): the longest single step, the scroll and its paint.
void BM_HistoryScrollTopToBottom(benchmark::State& state) {
  application();
  BusyFile& file = busyFile();
  auto screen = openScreen(file);
  screen->grab();
  const double before = residentMegabytes();
  double slowest = 0;
  double cpuSlowest = 0;
  double fullSlowest = 0;
  int steps = 0;
  for (auto _ : state) {
    QScrollBar* bar = screen->listView()->verticalScrollBar();
    const auto step = [&](int value) {
      QElapsedTimer timer;
      timer.start();
      const double cpuStart = threadCpuMilliseconds();
      // What the event loop does for a scroll: move the painted cards, paint the uncovered strip.
      bar->setValue(value);
      QCoreApplication::processEvents();
      slowest = std::max(slowest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
      cpuSlowest = std::max(cpuSlowest, threadCpuMilliseconds() - cpuStart);
      // The worst case beside it: every visible card painted again.
      const double fullStart = threadCpuMilliseconds();
      screen->listView()->viewport()->grab();
      fullSlowest = std::max(fullSlowest, threadCpuMilliseconds() - fullStart);
      ++steps;
    };
    bar->setValue(0);
    const int firstCards = 2000 * HistoryCardDelegate::kWideHeight;
    for (int value = 0; value < firstCards; value += bar->pageStep()) step(value);
    for (int jump = 1; jump <= 400; ++jump) {
      step(static_cast<int>(static_cast<long long>(bar->maximum()) * jump / 400));
    }
  }
  state.counters["step_ms_max"] = slowest;
  state.counters["step_cpu_ms_max"] = cpuSlowest;
  state.counters["full_repaint_cpu_ms_max"] = fullSlowest;
  state.counters["steps"] = steps;
  state.counters["rows_in_memory"] = screen->model()->cachedRowCount();
  state.counters["rows_total"] = screen->model()->rowCount();
  state.counters["rss_growth_MB"] = residentMegabytes() - before;
}
BENCHMARK(BM_HistoryScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading one window of cards straight from the model, at 400 places from top to bottom: the
// database's part of a scroll step.
void BM_HistoryPageRead(benchmark::State& state) {
  application();
  BusyFile& file = busyFile();
  double slowest = 0;
  double cpuSlowest = 0;
  for (auto _ : state) {
    HistoryJobModel model(*file.database);
    model.reload();
    for (int jump = 0; jump < 400; ++jump) {
      QElapsedTimer timer;
      timer.start();
      const double cpuStart = threadCpuMilliseconds();
      benchmark::DoNotOptimize(
          model.summaryAt(static_cast<int>(static_cast<long long>(kJobs - 1) * jump / 399)));
      slowest = std::max(slowest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
      cpuSlowest = std::max(cpuSlowest, threadCpuMilliseconds() - cpuStart);
    }
  }
  state.counters["page_ms_max"] = slowest;
  state.counters["page_cpu_ms_max"] = cpuSlowest;
}
BENCHMARK(BM_HistoryPageRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Sil" on a card until the list shows one card less, the change notice of the write included.
void BM_HistoryDeleteUpdatesList(benchmark::State& state) {
  application();
  BusyFile& file = busyFile();
  auto screen = openScreen(file);
  screen->grab();
  int next = kJobs;
  double slowest = 0;
  double cpuSlowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrintJobEntity job = benchJob(next++);
    job.createdAt = LocalDateTime(2030, 1, 1, 0, 0);
    PrintJobRepository(*file.database, systemClock).insert(job);
    QCoreApplication::processEvents();
    const int rows = screen->model()->rowCount();
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMilliseconds();
    screen->deleteJob(0);
    QCoreApplication::processEvents();
    screen->listView()->viewport()->grab();
    slowest = std::max(slowest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    cpuSlowest = std::max(cpuSlowest, threadCpuMilliseconds() - cpuStart);
    if (screen->model()->rowCount() != rows - 1) state.SkipWithError("the list did not lose the card");
  }
  state.counters["delete_ms_max"] = slowest;
  state.counters["delete_cpu_ms_max"] = cpuSlowest;
}
BENCHMARK(BM_HistoryDeleteUpdatesList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace plivan
