// Logging in through the account card against the loopback account service: the longest stall of
// the UI thread while Argon2id runs and the requests go out, and how long the whole login takes.
// For scale, "busy_core_stall_ms" is the longest stall of the same idle loop while a plain thread
// that has nothing to do with the window keeps one core busy: on a loaded machine that much is the
// scheduler's, not the program's.
#include "account_test_server.h"
#include "base/time/system_clock.h"
#include "core/account/account_manager.h"
#include "core/platform/secure_key_storage.h"
#include "core/run_task.h"
#include "core/sync/sync_update_notifier.h"
#include "ui/screens/account/account_card.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace plivan {
namespace {

const SystemClock systemClock;

// The longest gap between 1-ms ticks of an idle event loop over `ms`, with `work` running beside it.
double longestGap(int ms, const std::function<void()>& during = {}) {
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
  if (during) during();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  return longest;
}

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_account_card";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PLIVAN_ISOLATED_TEST", "1", 1);  // the key store stays in memory
    auto* created = new QApplication(argc, argv);
    AppTheme::lightTheme(*created);
    return created;
  }();
  return *app;
}

void BM_LoginLongestStall(benchmark::State& state) {
  application();
  const QString email = QStringLiteral("usta@atolye.com");
  const QString password = QStringLiteral("Olcum-Parolasi-1");
  test::AccountTestServer server;
  QNetworkAccessManager network;
  SyncUpdateNotifier notifier;
  const auto makeManager = [&] {
    return std::make_unique<AccountManager>(systemClock, AccountClientService(server.baseUrl(), &network),
                                            QStringLiteral("https://fallback.invalid"));
  };
  {
    auto first = makeManager();
    runTask(first->registerAccount(email, password));
    runTask(first->logout());
  }
  std::atomic<bool> stop{false};
  std::thread busyCore([&] {
    unsigned long x = 0;
    while (!stop.load()) x = x * 3 + 1;
    (void)x;
  });
  const double busyCoreStall = longestGap(1000);
  stop = true;
  busyCore.join();
  double longestMs = 0;
  double loginMs = 0;
  for (auto _ : state) {
    auto manager = makeManager();
    AccountCard card(*manager, notifier, systemClock);
    card.resize(760, 900);
    card.show();
    while (card.view() == AccountCard::View::loading) QCoreApplication::processEvents();
    AccountCardController& controller = card.controller();
    controller.openLogin();
    controller.setText(AccountInput::email, email);
    controller.setText(AccountInput::password, password);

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
    controller.submitLogin();  // the press of "Giriş Yap"
    last = clock.nsecsElapsed();
    while (controller.isBusy() || controller.successText().isEmpty()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double total = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    if (controller.successText() != QStringLiteral("Giriş başarılı!")) {
      state.SkipWithError("the login failed");
      return;
    }
    longestMs = std::max(longestMs, longest);
    loginMs = std::max(loginMs, total);
    runTask(manager->logout());
  }
  state.counters["longest_stall_ms"] = longestMs;
  state.counters["login_ms"] = loginMs;
  state.counters["busy_core_stall_ms"] = busyCoreStall;
}
BENCHMARK(BM_LoginLongestStall)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace plivan
