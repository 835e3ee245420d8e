// Sync speed on 20 000 changed print jobs: collecting and sealing them for a push, and applying
// them as 200 pulled pages of 100 records, into an empty database and over older rows.
#include "base/time/system_clock.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_engine.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace plivan {
namespace {

const SystemClock systemClock;

// Number of print jobs written into each database, and the count every collect and apply run must
// report.
constexpr int kRows = 20000;
// kRows must stay a multiple of kPage, because each page ends at start + kPage with no clamp; 20
// 000 / 100 gives 200 whole pages.
constexpr int kPage = 100;

// A print job as the calculator stores it, snapshots included (about 1.5 KB of row).
void fill(SqliteDatabase& db, long long timeBase) {
  // Every row gets the same input and result snapshots; only the id, the job name and the last
  // bound value change per row.
  const QString input = QStringLiteral(
      R"({"filaments":[{"weightGrams":"112.4","pricePerKg":"649.90"}],"printTimeHours":"6.25",)"
      R"("printerPowerWatts":"150","electricityPricePerKwh":"3.46","printerPurchasePrice":"32000",)"
      R"("printerLifespanHours":"5000","annualMaintenanceCost":"1200","annualWorkingHours":"2000",)"
      R"("hardwareItems":[{"name":"M3 vida","quantity":4,"unitPrice":"2.50"}],"manualLaborHours":"0.5",)"
      R"("laborRate":"150","packagingAndShippingCost":"25","failureRatePercent":"10"})");
  const QString result = QStringLiteral(
      R"({"subtotal":"160.13","riskCost":"177.92","materialCost":"73.05","electricityCost":"3.24",)"
      R"("depreciationCost":"40.00","laborCost":"75.00","hardwareCost":"10.00","netPrice":"408.52",)"
      R"("grossPrice":"490.22","vatAmount":"81.70","commissionAmount":"108.04","netProfit":"122.56"})");
  // All 20 000 inserts run in one transaction, so they are committed together rather than one
  // commit per row.
  SqliteTransaction transaction(db);
  // The statement is prepared once and reused for every row; its five placeholders are bound per
  // row, and every other column is a fixed literal.
  auto insert = db.prepare(QStringLiteral(
      "INSERT INTO print_jobs (id, job_name, customer_name, printer_id, printer_name, print_time_hours, "
      "manual_labor_hours, total_filament_grams, failure_rate, notes, created_at, input_snapshot_json, "
      "result_snapshot_json, subtotal, risk_cost, selling_price_net, selling_price_gross, net_profit, "
      "profit_margin_percent, markup_percent, guncelleme_zamani) "
      "VALUES (?, ?, 'Ayşe Yılmaz', 'p1', 'Bambu Lab P1S', 6.25, 0.5, 112.4, 0.1, 'Parlak yüzey', "
      "'2025-06-01T10:00:00.000', ?, ?, 160.13, 177.92, 408.52, 490.22, 122.56, 30.0, 68.9, ?)"));
  for (int i = 0; i < kRows; ++i) {
    // Clears the previous run of the statement so it can be bound and executed again.
    insert.reset();
    // The id is 1733000000000000 + i, so i = 5 gives "1733000000000005"; both databases use the
    // same ids. The last value goes to guncelleme_zamani: with fill(…, 2000000) row 5 holds
    // 2000005, and with fill(…, 1000000) it holds 1000005.
    insert.bindAll({Value(QStringLiteral("%1").arg(1733000000000000LL + i)),
                    Value(QStringLiteral("Vazo %1").arg(i)), Value(input), Value(result),
                    Value(timeBase + i)});
    insert.execute();
  }
  transaction.commit();
}

// Members are built in declaration order: dir comes before source because source's path comes from
// it. The constructor then fills source with time base 2000000.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<SqliteDatabase> source =
      AppDatabase::openAt(dir.filePath(QStringLiteral("source.db")), systemClock);
  // This one key is handed to every engine, both device_1 and device_2.
  crypto::SecretBytes key = SyncCrypto::generateCredentials().encryptionKey;
  Fixture() { fill(*source, 2000000); }
};

// Function-local static: it is built on the first call, before any timed loop, and then shared by
// all three benchmarks.
Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void BM_CollectAndEncrypt(benchmark::State& state) {
  auto& f = fixture();
  SyncEngine engine(*f.source, f.key, QStringLiteral("device_1"));
  for (auto _ : state) {
    // With 0, every one of the 20 000 source rows is expected back, as the check below requires.
    auto records = engine.collectLocalChanges(0);
    // Reports the run as an error instead of a time.
    if (records.size() != kRows) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(records);
  }
  // Lets the library report records per second.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CollectAndEncrypt)->Unit(benchmark::kMillisecond);

// Collecting plus the push body as it goes on the wire.
void BM_CollectAndBuildPushBody(benchmark::State& state) {
  auto& f = fixture();
  SyncEngine engine(*f.source, f.key, QStringLiteral("device_1"));
  for (auto _ : state) {
    nlohmann::ordered_json body;
    // The records go into an array under "kayitlar", filled through this reference.
    auto& list = body["kayitlar"] = nlohmann::ordered_json::array();
    for (const auto& record : engine.collectLocalChanges(0)) list.push_back(record.toJson());
    // Serialising the body to text is part of the timed work.
    auto text = body.dump();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CollectAndBuildPushBody)->Unit(benchmark::kMillisecond);

// Applies the 20 000 records page by page; range(0) = 1 when the target holds older versions.
void BM_ApplyPages(benchmark::State& state) {
  auto& f = fixture();
  // Collected once, outside timing, and reused by every iteration.
  const auto records = SyncEngine(*f.source, f.key, QStringLiteral("device_1")).collectLocalChanges(0);
  QTemporaryDir dir;
  auto target = AppDatabase::openAt(dir.filePath(QStringLiteral("target.db")), systemClock);
  SyncEngine engine(*target, f.key, QStringLiteral("device_2"));
  // range(0) is 0 or 1 from the Arg calls on the registration below.
  const bool overOlder = state.range(0) == 1;
  for (auto _ : state) {
    // Resetting the target is untimed. In the over-older case, each of the 20 000 ids already
    // exists with a smaller time than its source copy.
    state.PauseTiming();
    target->execute(QStringLiteral("DELETE FROM print_jobs"));
    if (overOlder) fill(*target, 1000000);
    state.ResumeTiming();
    int applied = 0;
    // start runs 0, 100, …, 19 900, and each page copies 100 records.
    for (std::size_t start = 0; start < records.size(); start += kPage) {
      const std::vector<EncryptedSyncRecord> page(
          records.begin() + static_cast<std::ptrdiff_t>(start),
          records.begin() + static_cast<std::ptrdiff_t>(start + kPage));
      // The summed counts must reach 20 000 in both cases, so every older row must also count as
      // applied.
      applied += engine.applyRemoteChanges(page);
    }
    if (applied != kRows) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
// Registers two runs: an empty target (0) and a target holding older rows (1).
BENCHMARK(BM_ApplyPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivan
