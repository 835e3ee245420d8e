// The services over a large workshop (large_workshop.h).
#include "base/time/system_clock.h"
#include "core/order/csv_export_service.h"
#include "core/order/customer_service.h"
#include "core/order/order_report_service.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "large_workshop.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace plivan {
namespace {

// One clock instance shared by the workshop and every service the benchmarks build.
const SystemClock systemClock;

using Workshop = LargeWorkshop;

// Built on the first call and shared by all benchmarks, so the 672 400-row fill is paid once. It
// is not const because db() is not const.
Workshop& workshop() {
  static Workshop instance(systemClock);
  return instance;
}

// The report covers the current year, so its figures depend on the day of the run.
void BM_GenerateReportThisYear(benchmark::State& state) {
  OrderReportService service(workshop().db(), systemClock);
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.generateReport({.period = ReportPeriod::thisYear}));
  }
}
BENCHMARK(BM_GenerateReportThisYear)->Unit(benchmark::kMillisecond);

void BM_AllCustomersWithOrders(benchmark::State& state) {
  CustomerService service(workshop().db(), systemClock);
  for (auto _ : state) benchmark::DoNotOptimize(service.getAllCustomersWithOrders(true));
}
BENCHMARK(BM_AllCustomersWithOrders)->Unit(benchmark::kMillisecond);

// The same list the way a query per customer builds it, for comparison.
void BM_AllCustomersWithOrdersQueryPerCustomer(benchmark::State& state) {
  // One getByCustomerId query per customer, which is 2 000 queries per pass. The loop is limited
  // to one iteration.
  CustomerRepository customers(workshop().db(), systemClock);
  OrderRepository orders(workshop().db(), systemClock);
  for (auto _ : state) {
    std::vector<CustomerWithOrders> list;
    for (const CustomerEntity& c : customers.getAll(true)) list.push_back({c, orders.getByCustomerId(c.id)});
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_AllCustomersWithOrdersQueryPerCustomer)->Unit(benchmark::kMillisecond)->Iterations(1);

// The parts of the list above: stepping through the stored rows, then reading them into records.
void BM_StepThroughAllOrders(benchmark::State& state) {
  for (auto _ : state) {
    int count = 0;
    // Steps through every orders row with an empty second argument and only counts the rows,
    // without building records.
    workshop().db().queryEach(QStringLiteral("orders"), {}, [&](const Row&) { ++count; });
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_StepThroughAllOrders)->Unit(benchmark::kMillisecond);

void BM_ReadAllOrders(benchmark::State& state) {
  OrderRepository orders(workshop().db(), systemClock);
  for (auto _ : state) benchmark::DoNotOptimize(orders.getAll(true));
}
BENCHMARK(BM_ReadAllOrders)->Unit(benchmark::kMillisecond);

void BM_ExportAllOrdersToCsv(benchmark::State& state) {
  // The orders are read once, outside the loop, so only the CSV building is timed. Their count is
  // reported as the "orders" counter.
  const auto orders = OrderRepository(workshop().db(), systemClock).getAll(true);
  for (auto _ : state) benchmark::DoNotOptimize(CsvExportService::exportOrdersToCsv(orders));
  state.counters["orders"] = static_cast<double>(orders.size());
}
BENCHMARK(BM_ExportAllOrdersToCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivan
