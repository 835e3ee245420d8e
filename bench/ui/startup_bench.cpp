// Start-up to the first frame, against a database that already holds 10 000 saved jobs: the
// database open and seed check, the update service, building the window and drawing it once.

#include "base/time/system_clock.h"
#include "core/app_services.h"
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

// Jobs written once into the file before any timing starts.
constexpr int kJobs = 10000;

// Notes the first paint of anything inside the window.
class FirstPaint : public QObject {
 public:
  // The filter is installed on the application, so it sees events for every object, child widgets
  // included. It stops when this object is destroyed at the end of each iteration.
  explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == window_ || window_->isAncestorOf(static_cast<QWidget*>(watched)))) {
      painted_ = true;
    }
    // Returning false lets every event, paints included, go on to its target.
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
    // Overwrite 1 forces offscreen even if the caller chose another platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("PLIVAN_ISOLATED_TEST", "1", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Uses its own connection, closed when the unique_ptr leaves scope, before the timed loop opens
// the file through AppServices. All kJobs inserts share one transaction.
void fillJobs(const QString& path) {
  const plivan::SystemClock clock;
  const std::unique_ptr<plivan::SqliteDatabase> database = plivan::AppDatabase::openAt(path, clock);
  plivan::PrintJobRepository jobs(*database, clock);
  plivan::SqliteTransaction transaction(*database);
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
}

// What start-up does up to the first frame: build the program's objects, open and seed the
// database, initialise the update service, build and draw the window.
void BM_StartupToFirstFrame(benchmark::State& state) {
  QApplication& app = application();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plivan.db"));
  fillJobs(path);
  qputenv("PLIVAN_DB_PATH", path.toUtf8());
  const plivan::SystemClock clock;
  for (auto _ : state) {
    // After the first call this returns without work unless SQLite was shut down in between.
    sqlite3_initialize();
    plivan::AppTheme::lightTheme(app);
    auto services = std::make_unique<plivan::AppServices>(clock);
    plivan::DatabaseSeeder::seedIfEmpty(services->database.database(), clock);
    // The update service's initialize task runs through runTask before the window is built.
    plivan::runTask(services->updates.initialize());
    auto window = std::make_unique<plivan::PlivanApp>(*services, [] {});
    FirstPaint first(window.get());
    window->show();
    while (!first.painted()) QApplication::processEvents();
    state.PauseTiming();
    // With timing paused, the window is destroyed before the services it was built over.
    window.reset();
    services.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  // A fixed counter, so reports show the data size behind the timings.
  state.counters["jobs"] = kJobs;
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
