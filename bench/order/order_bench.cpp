// A large workshop: 2 000 customers, 50 000 orders with 120 000 items, 400 spools with
// 500 000 stock movements, spread over the last three years up to today.
#include "base/time/system_clock.h"
#include "core/order/csv_export_service.h"
#include "core/order/customer_service.h"
#include "core/order/order_report_service.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace plivan {
namespace {

const SystemClock systemClock;

constexpr int kCustomers = 2000;
constexpr int kOrders = 50000;
constexpr int kItems = 120000;
constexpr int kSpools = 400;
constexpr int kMovements = 500000;

QString stamp(const QDate& day, int salt) {
  return LocalDateTime(day.year(), day.month(), day.day(), salt % 24, salt % 60, (salt / 7) % 60,
                       static_cast<int>((salt * 7919LL) % 1000000))
      .toString();
}

class Workshop {
 public:
  Workshop() {
    db_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("atolye.db")), systemClock);
    SqliteTransaction transaction(*db_);
    fill();
    transaction.commit();
  }
  SqliteDatabase& db() { return *db_; }

 private:
  void fill() {
    const QDate today = systemClock.today();
    const QStringList statuses{QStringLiteral("quote"),         QStringLiteral("confirmed"),
                               QStringLiteral("in_production"), QStringLiteral("delivered"),
                               QStringLiteral("delivered"),     QStringLiteral("delivered"),
                               QStringLiteral("cancelled")};
    auto customer = db_->prepare(QStringLiteral(
        "INSERT INTO customers (id, name, phone, email, status, created_at, updated_at, guncelleme_zamani, "
        "silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, '')"));
    for (int i = 0; i < kCustomers; ++i) {
      const QString when = stamp(today.addDays(-(i % 1000)), i);
      customer.reset();
      customer.bindAll({QStringLiteral("cust_%1").arg(i), QStringLiteral("Müşteri %1").arg(i),
                        QStringLiteral("0532 %1").arg(i), QStringLiteral("m%1@ornek.com").arg(i),
                        i % 10 == 0 ? QStringLiteral("archived") : QStringLiteral("active"), when, when});
      customer.step();
    }
    auto order = db_->prepare(QStringLiteral(
        "INSERT INTO orders (id, order_number, customer_id, customer_name, title, status, payment_status, "
        "total_price, total_cost, paid_amount, order_date, is_archived, created_at, updated_at, "
        "guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, 'unpaid', ?, ?, ?, ?, ?, ?, ?, 1, "
        "0, '')"));
    for (int i = 0; i < kOrders; ++i) {
      const QDate day = today.addDays(-(i * 7 % 1095));
      const bool anonymous = i % 9 == 0;
      const double total = 50 + (i * 37 % 5000) / 4.0;
      order.reset();
      order.bindAll({QStringLiteral("ord_%1").arg(i), QStringLiteral("SIP-%1-%2").arg(i).arg(i % 97),
                     anonymous ? Value() : Value(QStringLiteral("cust_%1").arg(i % kCustomers)),
                     anonymous ? Value() : Value(QStringLiteral("Müşteri %1").arg(i % kCustomers)),
                     QStringLiteral("Sipariş %1").arg(i), statuses[i % statuses.size()], total, total * 0.55,
                     (i % 3) * total / 2, stamp(day, i), i % 20 == 0 ? 1 : 0, stamp(day, i + 1),
                     stamp(day, i + 1)});
      order.step();
    }
    auto item = db_->prepare(QStringLiteral(
        "INSERT INTO order_items (id, order_id, description, quantity, unit_price, total_price, unit_cost, "
        "total_cost, created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) "
        "VALUES (?, ?, 'Kalem', 2, 10, 20, 5, 10, ?, ?, 1, 0, '')"));
    for (int i = 0; i < kItems; ++i) {
      const QString when = stamp(today.addDays(-(i % 1095)), i);
      item.reset();
      item.bindAll({QStringLiteral("item_%1").arg(i), QStringLiteral("ord_%1").arg(i % kOrders), when, when});
      item.step();
    }
    auto spool = db_->prepare(QStringLiteral(
        "INSERT INTO spools (id, material_id, name, initial_weight_grams, status, low_stock_threshold_grams, "
        "created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, 1000, ?, 100, ?, ?, "
        "1, 0, '')"));
    for (int i = 0; i < kSpools; ++i) {
      const QString when = stamp(today.addDays(-(i % 900)), i);
      spool.reset();
      spool.bindAll({QStringLiteral("spool_1_%1").arg(i), QStringLiteral("mat_%1").arg(i % 12),
                     i % 3 == 0 ? Value() : Value(QStringLiteral("Makara %1").arg(i)),
                     i % 15 == 0 ? QStringLiteral("finished") : QStringLiteral("active"), when, when});
      spool.step();
    }
    auto movement = db_->prepare(QStringLiteral(
        "INSERT INTO stock_movements (id, spool_id, type, grams, print_job_id, created_at, updated_at, "
        "guncelleme_zamani, silindi, cihaz_id) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, '')"));
    for (int i = 0; i < kMovements; ++i) {
      const QString when = stamp(today.addDays(-(i % 1095)), i);
      const bool isReturn = i % 11 == 0;
      movement.reset();
      movement.bindAll({QStringLiteral("mov_%1").arg(i), QStringLiteral("spool_1_%1").arg(i % kSpools),
                        isReturn ? QStringLiteral("return") : QStringLiteral("usage"),
                        isReturn ? 3.5 : -(1 + i % 40) / 2.0, QStringLiteral("job_%1").arg(i / 3), when,
                        when});
      movement.step();
    }
  }

  QTemporaryDir dir_;
  std::unique_ptr<SqliteDatabase> db_;
};

Workshop& workshop() {
  static Workshop instance;
  return instance;
}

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
  const auto orders = OrderRepository(workshop().db(), systemClock).getAll(true);
  for (auto _ : state) benchmark::DoNotOptimize(CsvExportService::exportOrdersToCsv(orders));
  state.counters["orders"] = static_cast<double>(orders.size());
}
BENCHMARK(BM_ExportAllOrdersToCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivan
