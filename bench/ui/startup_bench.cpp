// Start-up to the first frame, against a database that already holds 10 000 saved jobs: the
// database open and seed check, the update service, building the window and drawing it once.

#include "core/run_task.h"
#include "core/update/update_service.h"
#include "data/database/app_database.h"
#include "data/database/database_seeder.h"
#include "data/database/sqlite_transaction.h"
#include "data/models/print_job_entity.h"
#include "data/repositories/print_job_repository.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kJobs = 10000;

// Notes the first paint of anything inside the window.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == window_ || window_->isAncestorOf(static_cast<QWidget*>(watched)))) {
      painted_ = true;
    }
    return false;
  }

 private:
  QWidget* window_;
  bool painted_ = false;
};

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_ui_startup";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("PLIVAN_ISOLATED_TEST", "1", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

void fillJobs(const QString& path) {
  qputenv("PLIVAN_DB_PATH", path.toUtf8());
  plivan::AppDatabase::resetForTesting();
  plivan::SqliteDatabase& database = plivan::AppDatabase::instance().database();
  const plivan::Clock& clock = plivan::AppDatabase::instance().clock();
  plivan::PrintJobRepository jobs(database, clock);
  plivan::SqliteTransaction transaction(database);
  for (int i = 0; i < kJobs; ++i) {
    plivan::PrintJobEntity job;
    job.id = QString::number(1700000000000000LL + i);
    job.jobName = QStringLiteral("Parça %1").arg(i);
    job.printerName = QStringLiteral("Bambu Lab P1S");
    job.printTimeHours = 2.5;
    job.totalFilamentGrams = 120;
    job.inputSnapshotJson = QStringLiteral("{\"jobName\":\"Parça\",\"printTimeHours\":\"2.5\"}");
    job.resultSnapshotJson = QStringLiteral("{\"sellingPriceGross\":\"412.50\"}");
    job.sellingPriceGross = 412.5;
    job.createdAt = clock.now();
    jobs.insert(job);
  }
  transaction.commit();
  plivan::AppDatabase::resetForTesting();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  QApplication& app = application();
  QTemporaryDir folder;
  fillJobs(folder.filePath(QStringLiteral("plivan.db")));
  for (auto _ : state) {
    plivan::AppDatabase::resetForTesting();
    sqlite3_initialize();
    plivan::AppTheme::lightTheme(app);
    plivan::DatabaseSeeder::seedIfEmpty(plivan::AppDatabase::instance().database(),
                                        plivan::AppDatabase::instance().clock());
    plivan::runTask(plivan::UpdateService::instance().initialize());
    auto window = std::make_unique<plivan::PlivanApp>([] {});
    FirstPaint first(window.get());
    window->show();
    while (!first.painted()) QApplication::processEvents();
    state.PauseTiming();
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["jobs"] = kJobs;
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
