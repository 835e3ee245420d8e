// The sync card's silent run as the account screen opens on a second device: the longest stall of
// the UI thread while it pulls, decrypts and merges a vault of printers page by page, against the
// loopback sync service running on a thread of its own (so its work is not counted as the card's).
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/run_task.h"
#include "core/sync/sync_client_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "sync_test_server.h"
#include "ui/screens/sync/sync_card.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace plivan {
namespace {

const SystemClock systemClock;

// CPU time of the calling thread in nanoseconds. On a shared machine the wall-clock gap between two
// ticks also holds the time the scheduler gave to other processes; the CPU time the UI thread spent
// between them is the part of a stall that is the program's own work.
qint64 threadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QApplication& application() {
  return benchApplication("bench_sync_card");
}

// The loopback sync service, made, run and destroyed on its own thread.
class ServerThread {
 public:
  ServerThread() {
    thread_.start();
    context_.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        &context_, [this] { server_ = std::make_unique<test::SyncTestServer>(); },
        Qt::BlockingQueuedConnection);
  }
  ~ServerThread() {
    QMetaObject::invokeMethod(
        &context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  QString baseUrl() const { return server_->baseUrl(); }

 private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<test::SyncTestServer> server_;
};

void putPrinters(SqliteDatabase& db, int count, long long stamp) {
  SqliteTransaction transaction(db);
  for (int i = 0; i < count; ++i) {
    db.execute(
        QStringLiteral("INSERT OR REPLACE INTO printers (id, name, power_watts, purchase_price, "
                       "lifespan_hours, created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) "
                       "VALUES (?, ?, 200, 15000, 5000, '2026-01-01T10:00:00.000', "
                       "'2026-01-01T10:00:00.000', ?, 0, '')"),
        {Value(QStringLiteral("p_%1").arg(i)), Value(QStringLiteral("Yazıcı %1").arg(i)), Value(stamp + i)});
  }
  transaction.commit();
}

void BM_SilentRunOnShowLongestStall(benchmark::State& state) {
  application();
  const int printers = static_cast<int>(state.range(0));
  double longestMs = 0;
  double longestBusyMs = 0;
  double runMs = 0;
  int pulled = 0;
  for (auto _ : state) {
    ServerThread server;
    QTemporaryDir dir;
    auto deviceA = AppDatabase::openAt(dir.filePath(QStringLiteral("a.db")), systemClock);
    auto deviceB = AppDatabase::openAt(dir.filePath(QStringLiteral("b.db")), systemClock);
    // Device A fills the vault; the card of device B then opens with the same key.
    auto a = SyncClientService::forTesting(*deviceA, systemClock, QStringLiteral("device_1"),
                                           server.baseUrl(), nullptr);
    runTask(SecureKeyStorage().deleteKey(SyncClientService::kMasterKeyName));
    SyncUpdateNotifier notifier;
    SyncCard card(*deviceB, systemClock, SecureKeyStorage(), notifier,
                  {server.baseUrl(), NetworkPolicy({QUrl(server.baseUrl())}), nullptr});
    card.resize(760, 420);
    if (state.range(1) == 0) {
      // The card is already on screen, set up without a key; only the run is measured.
      card.show();
      while (!card.controller().isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    runTask(a.createNewVault());
    putPrinters(*deviceA, printers, systemClock.epochMilliseconds() - printers - 10);
    if (!runTask(a.sync()).success) {
      state.SkipWithError("device A could not fill the vault");
      return;
    }
    if (state.range(1) == 0) {
      notifier.notify();  // as the account card does after storing a key: the card shows sync on
      while (!card.controller().isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastCpu = 0;
    double longest = 0;
    double longestBusy = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      const qint64 cpu = threadCpuNanoseconds();
      longest = std::max(longest, static_cast<double>(now - last) / 1e6);
      longestBusy = std::max(longestBusy, static_cast<double>(cpu - lastCpu) / 1e6);
      last = now;
      lastCpu = cpu;
    });
    clock.start();
    ticker.start();
    lastCpu = threadCpuNanoseconds();
    // What these calls do before their first wait counts as the first stall.
    if (state.range(1) == 0) {
      card.controller().run(true);
    } else {
      card.show();  // first paint, set-up and the silent run start here
    }
    while (!card.controller().isLoaded() || card.controller().isWorking())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    runMs = std::max(runMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    longestMs = std::max(longestMs, longest);
    longestBusyMs = std::max(longestBusyMs, longestBusy);
    pulled = static_cast<int>(deviceB->rowCount(QStringLiteral("printers")));
    if (card.controller().status() != SyncStatusType::connected) {
      state.SkipWithError("the run of device B failed");
      return;
    }
  }
  state.counters["longest_stall_ms"] = longestMs;
  state.counters["longest_busy_ms"] = longestBusyMs;
  state.counters["run_ms"] = runMs;
  state.counters["printers_on_b"] = pulled;
}
// Arguments: printers in the vault; 1 when the measure includes showing the card, 0 for the run alone.
BENCHMARK(BM_SilentRunOnShowLongestStall)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace plivan
