// The calculator as a person drives it: a keystroke in a field (recalculation and the repaint
// of the result column), and the longest stall of the UI thread while a 100 MB STL is read.
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/file_import/message_channel.h"
#include "core/file_import/shared_file_service.h"
#include "core/sync/sync_update_notifier.h"
#include "data/database/app_database.h"
#include "ui/screens/calculator/calculator_controller.h"
#include "ui/screens/calculator/calculator_screen.h"
#include "ui/screens/calculator/filament_card.h"
#include "ui/screens/calculator/filament_row_widget.h"
#include "ui/screens/calculator/result_card.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plivan {
namespace {

const SystemClock systemClock;

QApplication& application() {
  return benchApplication("bench_calculator");
}

// A calculator over its own empty database, shown at desktop size.
struct Calculator {
  // dir must come before database, and screen last, because screen takes references to database,
  // sharedFiles and syncNotifier.
  QTemporaryDir dir;
  std::unique_ptr<SqliteDatabase> database =
      AppDatabase::openAt(dir.filePath(QStringLiteral("bench.db")), systemClock);
  SharedFileService sharedFiles{MessageChannel::unanswered(QStringLiteral("bench/shared_file"))};
  SyncUpdateNotifier syncNotifier;
  CalculatorScreen screen{*database, systemClock, sharedFiles, syncNotifier};

  Calculator() {
    screen.resize(1280, 900);
    screen.show();
    // One pass of the event loop handles the show before anything is measured.
    QCoreApplication::processEvents();
  }
};

void BM_KeystrokeRecalculatesAndRepaints(benchmark::State& state) {
  application();
  Calculator calculator;
  // The grams field of the first filament row, which a new screen is expected to have.
  QLineEdit* grams = calculator.screen.filamentCard()->rows()[0]->gramsField()->lineEdit();
  grams->setFocus();
  // Moves the cursor to the end without selecting, so keys add or remove the last character.
  grams->end(false);
  bool typed = false;
  for (auto _ : state) {
    // Alternating '5' and Backspace brings the text back to where it started every two iterations,
    // so the value never grows.
    QTest::keyClick(grams, typed ? Qt::Key_Backspace : Qt::Key_5);
    // A synchronous repaint, so painting the result column counts in the iteration.
    calculator.screen.resultCard()->repaint();
    typed = !typed;
  }
  // The last gross price is reported so a run can be checked.
  state.counters["gross"] = calculator.screen.controller().lastResult()->grossPrice.toDouble();
}
// Five repetitions, with only mean, median and deviation reported.
BENCHMARK(BM_KeystrokeRecalculatesAndRepaints)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// A binary STL of `triangles` small tetrahedra faces spread over a grid, about 50 bytes each.
QString writeLargeStl(const QTemporaryDir& dir, quint32 triangles) {
  // An 80-byte header, a 4-byte count, then 50 bytes per triangle: 2 000 000 triangles give 100
  // 000 084 bytes.
  QByteArray bytes(84 + 50 * static_cast<qsizetype>(triangles), '\0');
  std::memcpy(bytes.data(), "plivan benchmark", 16);
  // The triangle count is copied in host byte order.
  std::memcpy(bytes.data() + 80, &triangles, 4);
  char* out = bytes.data() + 84;
  // Each 50-byte record holds 12 floats (48 bytes) and a 2-byte field left zero.
  for (quint32 i = 0; i < triangles; ++i, out += 50) {
    // For i = 1 234 567: x = 567, y = 234, z = 1.
    const float x = static_cast<float>(i % 1000), y = static_cast<float>(i / 1000 % 1000);
    const float z = static_cast<float>(i / 1000000);
    // The first three floats, the normal, stay zero; the three vertices follow.
    const float corners[12] = {0, 0, 0, x, y, z, x + 1, y, z, x, y + 1, z + 1};
    std::memcpy(out, corners, sizeof corners);
  }
  const QString path = dir.filePath(QStringLiteral("big.stl"));
  QFile file(path);
  // An empty path tells the caller the write failed.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

void BM_ImportLargeStlLongestStall(benchmark::State& state) {
  application();
  QTemporaryDir files;
  const QString path = writeLargeStl(files, 2'000'000);  // 100 000 084 bytes
  if (path.isEmpty()) {
    state.SkipWithError("could not write the STL");
    return;
  }
  double longestMs = 0;
  double applyMs = 0;
  for (auto _ : state) {
    // A new calculator each iteration, so no pending import is carried over.
    Calculator calculator;
    CalculatorController& controller = calculator.screen.controller();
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
    calculator.screen.importFilePath(path);  // the reading starts here, on this thread's event loop
    // Restarting the gap here keeps the time spent inside importFilePath itself out of the longest
    // stall.
    last = clock.nsecsElapsed();
    while (!controller.pendingImport()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QElapsedTimer apply;
    apply.start();
    // Applying the import is timed on its own clock, apart from the stall.
    controller.applyPendingImport();
    // Handles the updates the apply queued, so their cost counts too.
    QCoreApplication::processEvents();
    const double applied = static_cast<double>(apply.nsecsElapsed()) / 1e6;
    ticker.stop();
    longestMs = std::max(longestMs, longest);
    applyMs = std::max(applyMs, applied);
  }
  state.counters["longest_stall_ms"] = longestMs;
  state.counters["apply_ms"] = applyMs;
}
BENCHMARK(BM_ImportLargeStlLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace plivan
