// The orders destination over a large workshop (the data set of the order services' benchmark:
// 2 000 customers, 50 000 orders, 120 000 items): first paint of each tab, a keystroke in the
// search box, the reload once typing pauses, a scroll step of each list, and opening an order of
// 200 items.
#include "../order/large_workshop.h"
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/order/order_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "ui/screens/orders/customer_list_model.h"
#include "ui/screens/orders/order_detail_dialog.h"
#include "ui/screens/orders/order_item_list.h"
#include "ui/screens/orders/order_list_model.h"
#include "ui/screens/orders/orders_controller.h"
#include "ui/screens/orders/orders_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace plivan {
namespace {

const SystemClock systemClock;

QApplication& application() {
  return benchApplication("bench_orders");
}

// The services' large workshop (bench/order/large_workshop.h) plus one order of 200 items.
class Workshop {
 public:
  Workshop() {
    OrderService orders(db(), systemClock);
    bigOrderId_ = orders.createOrder(std::nullopt, {}, QStringLiteral("Büyük sipariş")).order.id;
    SqliteTransaction items(db());
    for (int i = 0; i < 200; ++i) {
      orders.addOrderItem(
          QStringLiteral("Kalem %1").arg(i), bigOrderId_, 1 + i % 4, 3.5, 9.25,
          {.notes = i % 5 == 0 ? std::optional(QStringLiteral("Not %1").arg(i)) : std::nullopt});
    }
    items.commit();
  }
  SqliteDatabase& db() { return workshop_.db(); }
  const QString& bigOrderId() const { return bigOrderId_; }

 private:
  LargeWorkshop workshop_{systemClock};
  QString bigOrderId_;
};

Workshop& workshop() {
  static Workshop instance;
  return instance;
}

// Runs the queued first load and paints the window once.
void loadAndPaint(OrdersScreen& screen) {
  QCoreApplication::processEvents();
  screen.repaint();
}

void BM_OrdersTabFirstPaint(benchmark::State& state) {
  application();
  SyncUpdateNotifier notifier;
  for (auto _ : state) {
    OrdersScreen screen(workshop().db(), systemClock, notifier, new QWidget);
    screen.resize(1280, 720);
    screen.show();
    loadAndPaint(screen);
    state.counters["orders"] = screen.orderModel()->totalCount();
  }
}
BENCHMARK(BM_OrdersTabFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

void BM_CustomersTabFirstPaint(benchmark::State& state) {
  application();
  SyncUpdateNotifier notifier;
  for (auto _ : state) {
    OrdersScreen screen(workshop().db(), systemClock, notifier, new QWidget);
    screen.resize(1280, 720);
    screen.tabs()->setCurrentIndex(1);
    screen.show();
    loadAndPaint(screen);
    state.counters["customers"] = screen.customerModel()->totalCount();
  }
}
BENCHMARK(BM_CustomersTabFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// What one keystroke costs the UI thread: the text box and the restarted pause timer.
void BM_SearchKeystroke(benchmark::State& state) {
  application();
  SyncUpdateNotifier notifier;
  OrdersScreen screen(workshop().db(), systemClock, notifier, new QWidget);
  screen.resize(1280, 720);
  screen.show();
  loadAndPaint(screen);
  QLineEdit* search = screen.orderSearchField()->lineEdit();
  search->setFocus();
  bool typed = false;
  for (auto _ : state) {
    QTest::keyClick(search, typed ? Qt::Key_Backspace : Qt::Key_7);
    screen.orderSearchField()->repaint();
    typed = !typed;
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly();

// The reload once typing pauses: the search over 50 000 orders, the list reset and a repaint.
void BM_SearchReloadAfterPause(benchmark::State& state) {
  application();
  SyncUpdateNotifier notifier;
  OrdersScreen screen(workshop().db(), systemClock, notifier, new QWidget);
  screen.resize(1280, 720);
  screen.show();
  loadAndPaint(screen);
  const QString texts[] = {QStringLiteral("Sipariş 4711"), QStringLiteral("Müşteri 17")};
  int round = 0;
  for (auto _ : state) {
    screen.controller().setOrderSearch(texts[round++ % 2]);
    screen.controller().reloadOrders();
    screen.orderList()->viewport()->repaint();
    state.counters["found"] = screen.orderModel()->totalCount();
  }
}
BENCHMARK(BM_SearchReloadAfterPause)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// One scroll step of the order list, pages fetched on the way included.
void BM_OrderListScrollStep(benchmark::State& state) {
  application();
  SyncUpdateNotifier notifier;
  OrdersScreen screen(workshop().db(), systemClock, notifier, new QWidget);
  screen.resize(1280, 720);
  screen.show();
  loadAndPaint(screen);
  QScrollBar* bar = screen.orderList()->verticalScrollBar();
  double longestMs = 0;
  for (auto _ : state) {
    QElapsedTimer step;
    step.start();
    bar->setValue(bar->value() + 400);
    QCoreApplication::processEvents();
    screen.orderList()->viewport()->repaint();
    longestMs = std::max(longestMs, static_cast<double>(step.nsecsElapsed()) / 1e6);
  }
  state.counters["rows_shown"] = screen.orderModel()->rowCount();
  state.counters["longest_step_ms"] = longestMs;
}
BENCHMARK(BM_OrderListScrollStep)->Unit(benchmark::kMillisecond)->Iterations(400);

// The same over the customer list: a page of customers brings its order figures with it.
void BM_CustomerListScrollStep(benchmark::State& state) {
  application();
  SyncUpdateNotifier notifier;
  OrdersScreen screen(workshop().db(), systemClock, notifier, new QWidget);
  screen.resize(1280, 720);
  screen.tabs()->setCurrentIndex(1);
  screen.show();
  loadAndPaint(screen);
  QScrollBar* bar = screen.customerList()->verticalScrollBar();
  double longestMs = 0;
  for (auto _ : state) {
    QElapsedTimer step;
    step.start();
    bar->setValue(bar->value() + 400);
    QCoreApplication::processEvents();
    screen.customerList()->viewport()->repaint();
    longestMs = std::max(longestMs, static_cast<double>(step.nsecsElapsed()) / 1e6);
  }
  state.counters["rows_shown"] = screen.customerModel()->rowCount();
  state.counters["longest_step_ms"] = longestMs;
}
BENCHMARK(BM_CustomerListScrollStep)->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_OpenOrderWith200Items(benchmark::State& state) {
  application();
  OrderService orders(workshop().db(), systemClock);
  for (auto _ : state) {
    OrderDetailDialog dialog(orders, workshop().db(), systemClock, workshop().bigOrderId());
    dialog.show();
    dialog.repaint();
    state.counters["items"] = dialog.itemModel()->rowCount();
  }
}
BENCHMARK(BM_OpenOrderWith200Items)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace
}  // namespace plivan
