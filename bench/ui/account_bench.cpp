// Logging in through the account card against the loopback account service: the longest stall of
// the UI thread while Argon2id runs and the requests go out, and how long the whole login takes.
// The login form is on screen and painted before the button is pressed, as a person sees it.
// "longest_busy_ms" is the UI thread's own CPU time between two ticks: on a shared machine the
// wall-clock gap also holds time the scheduler gave to other processes. "first_login_*" is the
// first login of the process, which also pays one-time costs (the first paint of a font face,
// the network thread's start); "longest_*" are the logins after it. For scale,
// "busy_core_stall_ms" is the longest stall of the same idle loop while a plain thread that has
// nothing to do with the window keeps one core busy.
#include "account_test_server.h"
#include "base/time/system_clock.h"
#include "bench_application.h"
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
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

namespace plivan {
namespace {

const SystemClock systemClock;

// CPU time of the calling thread in nanoseconds.
qint64 threadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Shown, laid out and painted: the window's first frame belongs to opening the screen.
void settle(QWidget& window) {
  while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  QCoreApplication::processEvents();
  window.repaint();
}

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
  return benchApplication("bench_account_card");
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
  double firstStallMs = -1;
  double firstBusyMs = 0;
  double longestMs = 0;
  double longestBusyMs = 0;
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
    settle(card);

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
    controller.submitLogin();  // the press of "Giriş Yap"
    while (controller.isBusy() || controller.successText().isEmpty()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double total = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    if (controller.successText() != QStringLiteral("Giriş başarılı!")) {
      state.SkipWithError("the login failed");
      return;
    }
    if (firstStallMs < 0) {
      firstStallMs = longest;
      firstBusyMs = longestBusy;
    } else {
      longestMs = std::max(longestMs, longest);
      longestBusyMs = std::max(longestBusyMs, longestBusy);
    }
    loginMs = std::max(loginMs, total);
    runTask(manager->logout());
  }
  state.counters["first_login_stall_ms"] = firstStallMs;
  state.counters["first_login_busy_ms"] = firstBusyMs;
  state.counters["longest_stall_ms"] = longestMs;
  state.counters["longest_busy_ms"] = longestBusyMs;
  state.counters["login_ms"] = loginMs;
  state.counters["busy_core_stall_ms"] = busyCoreStall;
}
BENCHMARK(BM_LoginLongestStall)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
}  // namespace plivan
