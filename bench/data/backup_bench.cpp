// Backup speed on a workshop of 100 000 rows: export, restore, and the per-row autocommit restore
// that the single restore transaction replaced.
#include "base/time/system_clock.h"
#include "data/database/app_database.h"
#include "data/models/stock_movement_entity.h"
#include "data/repositories/stock_movement_repository.h"
#include "data/services/json_backup_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

namespace plivan {
namespace {

// One clock instance handed to every database, backup service and repository these benchmarks
// open.
const SystemClock systemClock;

using Json = nlohmann::ordered_json;

constexpr int kPrintJobs = 20000;
constexpr int kSpools = 20000;
constexpr int kMovements = 30000;
constexpr int kCustomers = 10000;
constexpr int kOrders = 10000;
constexpr int kOrderItems = 10000;
// Adds up to 100 000 (20 000 + 20 000 + 30 000 + 10 000 + 10 000 + 10 000) and is reported as the
// "rows" counter of the whole-backup benchmarks.
constexpr int kRows = kPrintJobs + kSpools + kMovements + kCustomers + kOrders + kOrderItems;

// Derives a timestamp text from i alone, so the same i always gives the same text. For example, i
// = 61 gives month 2, day 6, 13:01:01 and microseconds 000061, which is
// "2025-02-06T13:01:01.000061". The day stays within 1 to 28, so every month is valid, and the
// 26-character result fits the 40-byte buffer.
std::string stamp(int i) {
  char text[40];
  std::snprintf(text, sizeof text, "2025-%02d-%02dT%02d:%02d:%02d.%06d", 1 + i % 12, 1 + i % 28, i % 24,
                i % 60, (i / 60) % 60, i % 1000000);
  return text;
}

// One print_jobs row. The id is a large number plus i written as text, so ids are distinct.
// Customer names cycle over 97 values.
Json printJob(int i) {
  Json snapshot = Json::object();
  // Every snapshot key gets the same decimal text, and the one object is dumped as both the input
  // and the result snapshot string.
  for (const char* key : {"materialCost",
                          "electricityCost",
                          "depreciationCost",
                          "laborCost",
                          "machineCost",
                          "hardwareCost",
                          "packagingCost",
                          "subtotal",
                          "riskCost",
                          "netPrice",
                          "grossPrice",
                          "vatAmount",
                          "commissionAmount",
                          "netProfit",
                          "profitMarginPercent",
                          "markupPercent",
                          "highestCostItemName",
                          "highestCostItemAmount",
                          "unitCost",
                          "breakEven",
                          "target",
                          "mode"}) {
    // For example, i = 9005 gives 1000 + 5, which is "1005.25". Values stay between 1000.25 and
    // 9999.25.
    snapshot[key] = std::to_string(1000 + i % 9000) + ".25";
  }
  return Json{{"id", std::to_string(1740000000000000LL + i)},
              {"job_name", "Vazo " + std::to_string(i)},
              {"customer_name", "Müşteri " + std::to_string(i % 97)},
              {"printer_id", "seed_printer_1"},
              {"printer_name", "Bambu Lab P1S"},
              {"print_time_hours", 3.5 + i % 7},
              {"manual_labor_hours", 0.25},
              {"total_filament_grams", 123.4 + i % 50},
              {"failure_rate", 0.05},
              {"status", "completed"},
              {"notes", nullptr},
              {"created_at", stamp(i)},
              {"input_snapshot_json", snapshot.dump()},
              {"result_snapshot_json", snapshot.dump()},
              {"subtotal", 210.123456789 + i},
              {"risk_cost", 11.06},
              {"selling_price_net", 1234.5},
              {"selling_price_gross", 1481.4},
              {"net_profit", 1013.32},
              {"profit_margin_percent", 82.08},
              {"markup_percent", 457.7},
              {"source_file_name", "vazo.gcode"},
              {"source_type", "gcode"}};
}

// Adds the columns shared by the synced tables to a row taken by value and returns the extended
// copy. updated_at is the stamp of i + 1, and guncelleme_zamani grows by one per row.
Json synced(Json row, int i) {
  row["created_at"] = stamp(i);
  row["updated_at"] = stamp(i + 1);
  row["guncelleme_zamani"] = 1738368000000LL + i;
  row["silindi"] = 0;
  row["cihaz_id"] = "";
  return row;
}

// Every fifth spool (i % 5 == 0) is archived and the rest are active.
Json spool(int i) {
  return synced({{"id", "spool_" + std::to_string(i)},
                 {"material_id", "seed_material_1"},
                 {"name", nullptr},
                 {"initial_weight_grams", 1000.0},
                 {"spool_empty_weight_grams", nullptr},
                 {"purchase_date", stamp(i)},
                 {"purchase_price", 549.9},
                 {"status", i % 5 ? "active" : "archived"},
                 {"low_stock_threshold_grams", 100.0},
                 {"notes", nullptr}},
                i);
}

// spool_id points at spool i % kSpools. With 30 000 movements over 20 000 spools, spools 0 to 9
// 999 get two movements each and the rest get one. grams runs from -12.5 down to -51.5.
Json movement(int i) {
  return synced({{"id", "mov_" + std::to_string(i)},
                 {"spool_id", "spool_" + std::to_string(i % kSpools)},
                 {"type", "usage"},
                 {"grams", -12.5 - i % 40},
                 {"print_job_id", nullptr},
                 {"notes", nullptr}},
                i);
}

Json customer(int i) {
  return synced({{"id", "cust_" + std::to_string(i)},
                 {"name", "Ayşe " + std::to_string(i)},
                 {"phone", "0555"},
                 {"email", nullptr},
                 {"address", "İzmir"},
                 {"notes", nullptr},
                 {"status", "active"}},
                i);
}

// Order i belongs to customer i, so the 10 000 orders and 10 000 customers pair one to one.
Json order(int i) {
  return synced({{"id", "ord_" + std::to_string(i)},
                 {"order_number", "SIP-2025-" + std::to_string(i)},
                 {"customer_id", "cust_" + std::to_string(i)},
                 {"customer_name", "Ayşe"},
                 {"title", "Vazo"},
                 {"status", "quote"},
                 {"payment_status", "unpaid"},
                 {"total_price", 2469.0},
                 {"total_cost", 420.25},
                 {"paid_amount", 0.0},
                 {"order_date", stamp(i)},
                 {"delivery_date", nullptr},
                 {"notes", nullptr},
                 {"is_archived", 0}},
                i);
}

// Item i points at order i and at the print job whose id printJob(i) builds, so every reference
// resolves inside the backup.
Json orderItem(int i) {
  return synced({{"id", "item_" + std::to_string(i)},
                 {"order_id", "ord_" + std::to_string(i)},
                 {"print_job_id", std::to_string(1740000000000000LL + i)},
                 {"description", "Vazo"},
                 {"quantity", 2},
                 {"unit_price", 1234.5},
                 {"total_price", 2469.0},
                 {"unit_cost", 210.125},
                 {"total_cost", 420.25},
                 {"notes", nullptr}},
                i);
}

// Builds a JSON array holding make(0) through make(count - 1), in order.
template <typename Make>
Json rows(int count, Make make) {
  Json array = Json::array();
  for (int i = 0; i < count; ++i) array.push_back(make(i));
  return array;
}

// The backup text of a 100 000-row workshop and a file holding those rows, made once.
class Workshop {
 public:
  // path_ is initialised from dir_, which works because dir_ is declared first. The constructor
  // builds the full backup, keeps the movement array for the row-by-row benchmark, and keeps the
  // text indented by 2. It then restores that text into the file, so exports read a filled
  // database. The database handle closes when the constructor ends.
  Workshop() : path_(dir_.filePath(QStringLiteral("workshop.db"))) {
    Json data{{"exported_at", stamp(0)}};
    data["print_jobs"] = rows(kPrintJobs, printJob);
    data["spools"] = rows(kSpools, spool);
    data["stock_movements"] = rows(kMovements, movement);
    data["customers"] = rows(kCustomers, customer);
    data["orders"] = rows(kOrders, order);
    data["order_items"] = rows(kOrderItems, orderItem);
    // The movements are copied out here, before the dump, so the row-by-row benchmark can read
    // them as JSON.
    movements_ = data["stock_movements"];
    text_ = data.dump(2);
    auto database = AppDatabase::openAt(path_, systemClock);
    JsonBackupService(*database, systemClock).importBackup(text_);
  }
  const QString& path() const { return path_; }
  const std::string& text() const { return text_; }
  const Json& movements() const { return movements_; }

 private:
  // Holds the temporary folder for the Workshop's lifetime. Its declaration must stay above path_.
  QTemporaryDir dir_;
  QString path_;
  std::string text_;
  Json movements_;
};

// A function-local static, so the 100 000-row setup runs once, on the first call, and is shared by
// every benchmark.
const Workshop& workshop() {
  static const Workshop instance;
  return instance;
}

// Arg 0 exports without a password and Arg 1 exports with "parola", so both variants run over the
// same file. DoNotOptimize keeps the result from being discarded.
void BM_ExportBackup(benchmark::State& state) {
  auto database = AppDatabase::openAt(workshop().path(), systemClock);
  for (auto _ : state) {
    const std::string text =
        JsonBackupService(*database, systemClock)
            .exportBackup(state.range(0) ? std::optional(QStringLiteral("parola")) : std::nullopt);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ExportBackup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Each iteration restores into a new, numbered file, so every restore starts from an empty
// database. Opening that file happens while timing is paused.
void BM_RestoreBackup(benchmark::State& state) {
  QTemporaryDir dir;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = AppDatabase::openAt(dir.filePath(QStringLiteral("restore%1.db").arg(n++)), systemClock);
    state.ResumeTiming();
    const ImportSummary summary = JsonBackupService(*database, systemClock).importBackup(workshop().text());
    // The stock movement count from the summary checks that the restore took every movement row.
    if (summary.stockMovements != kMovements) state.SkipWithError("wrong row count");
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the restore did before: every row its own commit. Run on a slice; per-row time is the figure.
void BM_RestoreRowByRowAutocommit(benchmark::State& state) {
  // count comes from Arg (2000) and must not exceed kMovements, because it indexes the stored
  // movement array.
  QTemporaryDir dir;
  const int count = static_cast<int>(state.range(0));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = AppDatabase::openAt(dir.filePath(QStringLiteral("auto%1.db").arg(n++)), systemClock);
    StockMovementRepository repository(*database, systemClock);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      Row row;
      // Each JSON value becomes a Value. Strings become text, null becomes an empty Value, and
      // floating-point numbers become double. Everything else, such as silindi and
      // guncelleme_zamani, goes to long long. The float test must come before the integer read, or
      // grams would be truncated.
      for (const auto& [key, value] : workshop().movements()[static_cast<size_t>(i)].items()) {
        row.set(QString::fromStdString(key), value.is_string()
                                                 ? Value(QString::fromStdString(value.get<std::string>()))
                                             : value.is_null()         ? Value()
                                             : value.is_number_float() ? Value(value.get<double>())
                                                                       : Value(value.get<long long>()));
      }
      // Each insert goes through the repository with no surrounding transaction.
      repository.insert(StockMovementEntity::fromMap(row));
    }
  }
  // Reporting items processed makes the per-row rate the figure to read.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RestoreRowByRowAutocommit)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace plivan
