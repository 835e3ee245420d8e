// The spool tab of a busy workshop: 400 spools with 500 000 movements between them. How long the
// tab takes from being made to its first painted frame, and how long a weighing takes until the
// list shows the new amount (the write, the reload and the repaint of the visible cards).
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/app_services.h"
#include "core/stock/stock_service.h"
#include "data/database/sqlite_database.h"
#include "data/repositories/material_repository.h"
#include "ui/screens/spools/spool_list_model.h"
#include "ui/screens/spools/spool_tab.h"
#include "ui/screens/spools/spool_tab_controller.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace plivan {
namespace {

constexpr int kSpools = 400;
constexpr int kMovements = 500'000;

const SystemClock systemClock;

QApplication& application() {
  return benchApplication("bench_spool_tab");
}

// The program's objects over a file with the workshop's spools and ledger, made once.
struct Workshop {
  QTemporaryDir dir;
  std::unique_ptr<AppServices> services;
  QList<MaterialEntity> materials;

  Workshop() {
    qputenv("PLIVAN_DB_PATH", dir.filePath(QStringLiteral("bench.db")).toUtf8());
    services = std::make_unique<AppServices>(systemClock);
    SqliteDatabase& database = services->database.database();
    const char* const names[] = {"PLA Siyah", "PETG Beyaz", "ABS Gri", "TPU Kırmızı"};
    for (int i = 0; i < 4; ++i) {
      MaterialEntity material;
      material.id = QStringLiteral("bench_mat_%1").arg(i);
      material.name = QString::fromUtf8(names[i]);
      material.createdAt = material.updatedAt = systemClock.now();
      MaterialRepository(database, systemClock).insert(material);
      materials.append(material);
    }
    StockService stock(database, systemClock);
    database.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kSpools; ++i) {
      stock.createSpool({.materialId = materials[i % 4].id,
                         .purchasePrice = 650.0,
                         .initialWeightGrams = 1000.0,
                         .lowStockThresholdGrams = 100.0});
    }
    // The rest of the ledger as print usage, spread evenly over the spools.
    database.execute(QStringLiteral(
        "CREATE TEMP TABLE bench_spools AS SELECT row_number() OVER (ORDER BY id) - 1 AS k, id FROM spools"));
    database.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO stock_movements (id, spool_id, type, grams, print_job_id, notes, "
                       "created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) "
                       "SELECT 'mov_bench_' || i, s.id, 'usage', -0.5, 'job_' || (i / 3), "
                       "'Baskı işi: Örnek (0.5 g)', '2025-01-01T10:00:00.000', "
                       "'2025-01-01T10:00:00.000', 1735725600000, 0, '' "
                       "FROM n JOIN bench_spools s ON s.k = n.i % ?"),
        {static_cast<long long>(kMovements - kSpools - 1), static_cast<long long>(kSpools)});
    database.execute(QStringLiteral("DROP TABLE bench_spools"));
    database.execute(QStringLiteral("COMMIT"));
    QCoreApplication::processEvents();
  }
};

Workshop& workshop() {
  static Workshop* made = new Workshop;
  return *made;
}

void BM_SpoolTabFirstPaint(benchmark::State& state) {
  application();
  Workshop& shop = workshop();
  int rows = 0;
  for (auto _ : state) {
    auto tab = std::make_unique<SpoolTab>(*shop.services);
    tab->setMaterials(shop.materials);
    tab->resize(1280, 720);
    tab->show();
    tab->repaint();
    rows = tab->list()->model()->rowCount();
    state.PauseTiming();
    tab.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["spools"] = rows;
  state.counters["movements"] =
      static_cast<double>(shop.services->database.database().rowCount(QStringLiteral("stock_movements")));
}
BENCHMARK(BM_SpoolTabFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Runs the event loop until every spool has its grams; the longest time the loop could not turn
// (between two ticks of a 1 ms timer).
double drainLongestStallMs(SpoolTabController& controller) {
  QElapsedTimer clock;
  qint64 last = 0;
  double longest = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, static_cast<double>(now - last) / 1e6);
    last = now;
  });
  clock.start();
  ticker.start();
  while (controller.sumsPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  QCoreApplication::processEvents();  // the change notice of the write arrives and is found seen
  ticker.stop();
  return longest;
}

void BM_WeighingUntilTheListShowsIt(benchmark::State& state) {
  application();
  Workshop& shop = workshop();
  SpoolTab tab(*shop.services);
  tab.setMaterials(shop.materials);
  tab.resize(1280, 720);
  tab.show();
  QCoreApplication::processEvents();
  const QString spoolId = tab.list()->model()->index(0, 0).data(SpoolListModel::spoolIdRole).toString();
  double grams = 500;
  double longestSliceMs = 0;
  for (auto _ : state) {
    grams = grams == 500 ? 480 : 500;
    tab.controller().adjustStock(spoolId, grams, QStringLiteral("Terazi"));
    tab.list()->viewport()->repaint();
    // The other spools' grams follow in slices from the event loop; the longest slice is what
    // the window waits for at most.
    state.PauseTiming();
    longestSliceMs = std::max(longestSliceMs, drainLongestStallMs(tab.controller()));
    state.ResumeTiming();
  }
  state.counters["remaining"] = tab.controller().spool(spoolId)->remainingGrams;
  state.counters["longest_slice_ms"] = longestSliceMs;
}
BENCHMARK(BM_WeighingUntilTheListShowsIt)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The list's part of an update without the write: the reload that puts the acted-on spool first,
// and the repaint.
void BM_ReloadAfterAChange(benchmark::State& state) {
  application();
  Workshop& shop = workshop();
  SpoolTab tab(*shop.services);
  tab.setMaterials(shop.materials);
  tab.resize(1280, 720);
  tab.show();
  QCoreApplication::processEvents();
  const QAbstractItemModel* model = tab.list()->model();
  const QString last = model->index(model->rowCount() - 1, 0).data(SpoolListModel::spoolIdRole).toString();
  double longestSliceMs = 0;
  for (auto _ : state) {
    tab.controller().reload({last});
    tab.list()->viewport()->repaint();
    state.PauseTiming();
    longestSliceMs = std::max(longestSliceMs, drainLongestStallMs(tab.controller()));
    state.ResumeTiming();
  }
  state.counters["longest_slice_ms"] = longestSliceMs;
}
BENCHMARK(BM_ReloadAfterAChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The grouped sum over the whole ledger alone, to show what the rest of a reload costs.
void BM_LedgerSumOfAllSpools(benchmark::State& state) {
  application();
  Workshop& shop = workshop();
  StockService stock(shop.services->database.database(), systemClock);
  for (auto _ : state) benchmark::DoNotOptimize(stock.getAllSpoolsWithStock(true));
}
BENCHMARK(BM_LedgerSumOfAllSpools)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace plivan
