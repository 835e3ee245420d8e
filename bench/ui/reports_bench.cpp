// The reports tab over a large workshop (2 000 customers, 50 000 orders, 120 000 items): choosing
// "Bu Yıl" computes the year's report off the UI thread; the figure that matters is how long the
// UI thread is kept from its event loop at most while that happens, until the report is shown.
#include "../order/large_workshop.h"
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/order/order_report_service.h"
#include "core/sync/sync_update_notifier.h"
#include "ui/screens/reports/reports_tab.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace plivan {
namespace {

const SystemClock systemClock;

QApplication& application() {
  return benchApplication("bench_reports");
}

LargeWorkshop& workshop() {
  static LargeWorkshop instance(systemClock);
  return instance;
}

void BM_ReportsTabThisYearLongestStall(benchmark::State& state) {
  application();
  SyncUpdateNotifier syncNotifier;
  ReportsTab tab(workshop().db(), systemClock, syncNotifier);
  tab.resize(1280, 900);
  tab.show();
  while (tab.controller().isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

  double longestMs = 0;
  double shownMs = 0;
  double yearOrders = 0;
  bool thisYear = false;
  for (auto _ : state) {
    // Alternate, so that every press changes what is shown.
    thisYear = !thisYear;
    QPushButton* chip = tab.periodChip(thisYear ? ReportPeriod::thisYear : ReportPeriod::thisMonth);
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
    chip->click();  // the press itself is UI-thread time too
    while (tab.controller().isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();  // the shown report's layout and paint
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, static_cast<double>(end - last) / 1e6);
    ticker.stop();
    if (thisYear) {
      longestMs = std::max(longestMs, longest);
      shownMs = std::max(shownMs, static_cast<double>(end) / 1e6);
      yearOrders = static_cast<double>(tab.controller().report()->periodOrders.size());
    }
  }
  state.counters["this_year_longest_ui_block_ms"] = longestMs;
  state.counters["this_year_until_shown_ms"] = shownMs;
  state.counters["this_year_orders"] = yearOrders;
}
BENCHMARK(BM_ReportsTabThisYearLongestStall)->Unit(benchmark::kMillisecond)->Iterations(10);

// For comparison: the same report computed on the UI thread would block it this long.
void BM_ThisYearReportOnTheUiThread(benchmark::State& state) {
  OrderReportService service(workshop().db(), systemClock);
  for (auto _ : state) benchmark::DoNotOptimize(service.generateReport({.period = ReportPeriod::thisYear}));
}
BENCHMARK(BM_ThisYearReportOnTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace plivan
