// The profiles screen over a busy workshop's standing lists (200 records in each): opening it up to
// its first paint, and saving a material dialog until the list shows the change.
#include "base/time/system_clock.h"
#include "bench_application.h"
#include "core/app_services.h"
#include "data/database/database_seeder.h"
#include "data/repositories/consumable_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/printer_repository.h"
#include "ui/screens/profiles/material_dialog.h"
#include "ui/screens/profiles/profile_card_model.h"
#include "ui/screens/profiles/profile_list_view.h"
#include "ui/screens/profiles/profile_tab.h"
#include "ui/screens/profiles/profiles_controller.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/plivan_text_field.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace plivan {
namespace {

// The number of rows added to each of the four tables: printers, materials, hardware presets and
// consumables. That makes 800 inserts per Workshop.
constexpr int kRecords = 200;
const SystemClock systemClock;

QApplication& application() {
  return benchApplication("bench_profiles");
}

// The program's objects over a database file with kRecords rows in each profile table.
struct Workshop {
  // Declared before services, so it is built first and destroyed last. The services are torn down
  // while the folder holding bench.db still exists.
  QTemporaryDir dir;
  // Optional, so AppServices can be built in the constructor body after PLIVAN_DB_PATH has been
  // set.
  std::optional<AppServices> services;

  Workshop() {
    // Set before services.emplace below, so the path is in place when the services are built.
    qputenv("PLIVAN_DB_PATH", dir.filePath(QStringLiteral("bench.db")).toUtf8());
    services.emplace(systemClock);
    SqliteDatabase& database = services->database.database();
    // Runs before the bench rows are added. Any rows it seeds come on top of the kRecords added
    // here.
    DatabaseSeeder::seedIfEmpty(database, systemClock);
    const LocalDateTime now = LocalDateTime::fromEpochMicroseconds(systemClock.epochMicroseconds());
    // One transaction around all 800 inserts, so SQLite commits once instead of once per row.
    database.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kRecords; ++i) {
      const QString n = QString::number(i);
      PrinterEntity printer;
      // A one-letter prefix per table plus the index, giving ids p0 to p199, m0 to m199 and so on.
      printer.id = QStringLiteral("p") + n;
      printer.name = QStringLiteral("Yazıcı ") + n;
      printer.brandModel = QStringLiteral("Marka");
      printer.powerWatts = 200;
      printer.purchasePrice = 20000;
      printer.lifespanHours = 4000;
      printer.createdAt = printer.updatedAt = now;
      PrinterRepository(database, systemClock).insert(printer);
      MaterialEntity material;
      material.id = QStringLiteral("m") + n;
      material.name = QStringLiteral("PLA ") + n;
      material.spoolPrice = 650;
      material.createdAt = material.updatedAt = now;
      MaterialRepository(database, systemClock).insert(material);
      HardwarePresetEntity preset;
      preset.id = QStringLiteral("h") + n;
      preset.name = QStringLiteral("Vida ") + n;
      preset.unitPrice = 1.5;
      preset.createdAt = preset.updatedAt = now;
      HardwarePresetRepository(database, systemClock).insert(preset);
      ConsumableEntity consumable;
      consumable.id = QStringLiteral("c") + n;
      consumable.name = QStringLiteral("Nozzle ") + n;
      consumable.price = 350;
      consumable.lifespanHours = 500;
      // Used hours run from 0 for i = 0 up to 597 for i = 199. Against a 500-hour lifespan, the
      // consumables from i = 167 on (501 hours) are already past it.
      consumable.usedHours = i * 3.0;
      consumable.createdAt = consumable.updatedAt = now;
      ConsumableRepository(database, systemClock).insert(consumable);
    }
    database.execute(QStringLiteral("COMMIT"));
    // Runs events queued during setup, so they do not land in the first measured iteration.
    QCoreApplication::processEvents();
  }
};

// Each iteration builds the whole screen and paints it once. The printers tab's row count is kept
// so the model read is not optimised away.
void BM_OpenProfilesUntilFirstPaint(benchmark::State& state) {
  application();
  Workshop workshop;
  for (auto _ : state) {
    ProfilesScreen screen(*workshop.services, new QWidget);
    screen.resize(1280, 720);
    screen.show();
    screen.repaint();
    benchmark::DoNotOptimize(screen.tab(ProfilesScreen::printersTab)->model()->rowCount());
  }
}
BENCHMARK(BM_OpenProfilesUntilFirstPaint)->Unit(benchmark::kMillisecond);

// Only the save and the list repaint are timed. Opening the dialog, typing and the check
// afterwards all run with timing paused.
void BM_SaveMaterialDialogUntilTheListShowsIt(benchmark::State& state) {
  application();
  Workshop workshop;
  ProfilesScreen screen(*workshop.services, new QWidget);
  screen.resize(1280, 720);
  screen.show();
  screen.setCurrentTab(ProfilesScreen::materialsTab);
  QCoreApplication::processEvents();
  ProfileTab* tab = screen.tab(ProfilesScreen::materialsTab);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MaterialDialog* dialog = screen.openMaterialDialog(0);
    // round rises on every pass, giving "... 1", then "... 2". Each save therefore changes the
    // name, and the list has a real update to show.
    dialog->nameField()->setText(QStringLiteral("Düzenlenmiş PLA ") + QString::number(++round));
    QCoreApplication::processEvents();
    state.ResumeTiming();
    dialog->save();
    tab->list()->repaint();
    state.PauseTiming();
    // Compares the first material card's title with the typed name. A mismatch ends the run
    // through SkipWithError with the reason attached.
    if (tab->model()->card(0).title != dialog->nameField()->text()) state.SkipWithError("list not updated");
    delete dialog;
    // Still paused, this runs whatever deleting the dialog left in the event queue.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveMaterialDialogUntilTheListShowsIt)->Unit(benchmark::kMillisecond);

// The reading half of every update: the four lists from the database file, without the widgets.
void BM_ReadTheFourLists(benchmark::State& state) {
  application();
  Workshop workshop;
  // A controller over the same database file, with no screen, so each reload measures only the
  // reads of the four lists.
  ProfilesController controller(workshop.services->database.database(), systemClock);
  for (auto _ : state) {
    controller.reload();
    // Using the consumables list's size keeps the reload's result from being optimised away.
    benchmark::DoNotOptimize(controller.consumables().size());
  }
}
BENCHMARK(BM_ReadTheFourLists)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plivan
