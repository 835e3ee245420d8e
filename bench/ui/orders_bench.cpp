// The orders destination over a large workshop (the data set of the order services' benchmark:
// 2 000 customers, 50 000 orders, 120 000 items): first paint of each tab, a keystroke in the
// search box, the reload once typing pauses, a scroll step, and opening an order of 200 items.
#include "base/time/system_clock.h"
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

constexpr int kCustomers = 2000;
constexpr int kOrders = 50000;
constexpr int kItems = 120000;

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_orders";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PLIVAN_ISOLATED_TEST", "1", 1);
    auto* created = new QApplication(argc, argv);
    AppTheme::lightTheme(*created);
    return created;
  }();
  return *app;
}

QString stamp(const QDate& day, int salt) {
  return LocalDateTime(day.year(), day.month(), day.day(), salt % 24, salt % 60, (salt / 7) % 60,
                       static_cast<int>((salt * 7919LL) % 1000000))
      .toString();
}

// The rows of bench/order's workshop (orders, customers, items), written the same way, plus one
// order of 200 items.
class Workshop {
 public:
  Workshop() {
    db_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("atolye.db")), systemClock);
    SqliteTransaction transaction(*db_);
    fill();
    transaction.commit();
    OrderService orders(*db_, systemClock);
    bigOrderId_ = orders.createOrder(std::nullopt, {}, QStringLiteral("Büyük sipariş")).order.id;
    SqliteTransaction items(*db_);
    for (int i = 0; i < 200; ++i) {
      orders.addOrderItem(
          QStringLiteral("Kalem %1").arg(i), bigOrderId_, 1 + i % 4, 3.5, 9.25,
          {.notes = i % 5 == 0 ? std::optional(QStringLiteral("Not %1").arg(i)) : std::nullopt});
    }
    items.commit();
  }
  SqliteDatabase& db() { return *db_; }
  const QString& bigOrderId() const { return bigOrderId_; }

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
  }

  QTemporaryDir dir_;
  std::unique_ptr<SqliteDatabase> db_;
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
