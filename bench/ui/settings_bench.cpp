// The settings screen's backup as a large workshop meets it: the longest stall of the UI thread
// while a backup is written and while one is restored (plain and password protected).
#include "base/time/system_clock.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/printer_repository.h"
#include "ui/screens/settings/settings_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace plivan {
namespace {

const SystemClock systemClock;

// Creates one QApplication on first call and returns it afterwards. argc and argv are static
// because Qt keeps using them for the application's whole life.
QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_settings";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Overwrite 0 keeps a platform the caller set. PLIVAN_ISOLATED_TEST is forced to 1. Both are
    // set before the application exists.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PLIVAN_ISOLATED_TEST", "1", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A workshop with `rows` printers, materials and customers each.
struct Workshop {
  QTemporaryDir dir;
  // Member order matters: the database is opened inside dir, and the controller below uses both
  // the database and the watcher. Destruction runs in reverse, so the controller goes first and
  // dir goes last.
  std::unique_ptr<SqliteDatabase> database =
      AppDatabase::openAt(dir.filePath(QStringLiteral("bench.db")), systemClock);
  SlicerWatcherService watcher{systemClock};
  SettingsController controller{*database, systemClock, watcher};

  explicit Workshop(int rows) {
    // APPDATA is pointed into the temporary folder before the backup folder is set.
    qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toUtf8());
    controller.setBackupFolder(dir.filePath(QStringLiteral("Belgeler")));
    // Every row gets the same fixed time, so the data is identical on every run.
    const LocalDateTime at(2025, 1, 2, 9, 30);
    SqliteTransaction transaction(*database);
    for (int i = 0; i < rows; ++i) {
      // Ids are consecutive numbers as text. The printer and the material at the same index share
      // an id in their own tables. The customer's id wraps that number in "cus_..._1".
      const QString id = QString::number(1700000000000000LL + i);
      PrinterEntity printer;
      printer.id = id;
      printer.name = QStringLiteral("Yazıcı %1").arg(i);
      printer.powerWatts = 120;
      printer.purchasePrice = 25000;
      printer.lifespanHours = 5000;
      printer.notes = QStringLiteral("Atölyenin arka odasındaki yazıcı, bakım defteri %1").arg(i);
      printer.createdAt = printer.updatedAt = at;
      PrinterRepository(*database, systemClock).insert(printer);
      MaterialEntity material;
      material.id = id;
      material.name = QStringLiteral("PLA %1").arg(i);
      material.spoolPrice = 650;
      material.createdAt = material.updatedAt = at;
      MaterialRepository(*database, systemClock).insert(material);
      CustomerEntity customer;
      customer.id = QStringLiteral("cus_%1_1").arg(id);
      customer.name = QStringLiteral("Müşteri %1").arg(i);
      customer.phone = QStringLiteral("0555 000 %1").arg(i);
      customer.createdAt = customer.updatedAt = at;
      CustomerRepository(*database, systemClock).insert(customer);
    }
    transaction.commit();
    // Loads after the commit, so the controller starts from the finished rows.
    controller.load();
  }
};

// Runs `start` and the event loop until `done`; the longest gap between two turns of the loop.
template <typename Start, typename Done>
double longestStallMs(Start start, Done done) {
  // A 1 ms timer ticks through the event loop, and each tick records the gap since the previous
  // one. The largest gap is the longest stretch the loop could not turn.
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
  start();
  const qint64 afterStart = clock.nsecsElapsed();
  // Ticks cannot fire while start() runs, so that whole span counts as one gap measured from 0. If
  // start takes 30 ms and no later gap exceeds 12 ms, the result is 30.
  longest = std::max(longest, static_cast<double>(afterStart) / 1e6);  // the synchronous part
  // Later gaps are measured from the end of start, not from 0.
  last = afterStart;
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  ticker.stop();
  return longest;
}

void BM_BackupLongestStall(benchmark::State& state) {
  application();
  Workshop workshop(static_cast<int>(state.range(0)));
  // An empty password for 0; any other value sets one.
  const QString password = state.range(1) != 0 ? QStringLiteral("atölye parolası") : QString();
  SettingsController& controller = workshop.controller;
  double exportMs = 0;
  double restoreMs = 0;
  qint64 bytes = 0;
  for (auto _ : state) {
    // Each iteration writes a backup and then restores the very file just written. Each stall
    // counter keeps its maximum over the three iterations.
    exportMs = std::max(exportMs, longestStallMs([&] { controller.exportBackup(password); },
                                                 [&] { return !controller.isExporting(); }));
    const QString path = controller.lastExportPath();
    bytes = QFileInfo(path).size();
    restoreMs = std::max(restoreMs, longestStallMs([&] { controller.restoreBackup(path, password); },
                                                   [&] { return !controller.isRestoring(); }));
  }
  state.counters["export_stall_ms"] = exportMs;
  state.counters["restore_stall_ms"] = restoreMs;
  // For example, 204 800 bytes shows as 200. The size comes from the last iteration's file.
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024;
}
// The product gives four runs: 100 and 2000 rows, each with and without a password.
BENCHMARK(BM_BackupLongestStall)
    ->ArgsProduct({{100, 2000}, {0, 1}})
    ->ArgNames({"rows", "password"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace plivan
