// The application's entry: the start-up sequence, then the window and the event loop. The host
// program (`Plivan`) loads this library and calls plivan_app_run with the UTF-8 arguments. This
// is where the program's objects are built, once, and handed down.

#include "base/errors.h"
#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "core/file_import/desktop_file_channel.h"
#include "core/platform/single_instance.h"
#include "core/run_task.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "core/update/update_service.h"
#include "data/database/app_database.h"
#include "data/database/database_seeder.h"
#include "ui/qt_translations.h"
#include "ui/screens/main/plivan_app.h"
#include "ui/screens/main/screenshot_tour.h"
#include "ui/theme/app_theme.h"
#include "ui/ui_logging.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

using WindowCreated = void (*)(QWidget* window);

// The folder after "--screenshots", or nothing for a normal start.
std::optional<std::string> screenshotFolder(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0) return std::string(argv[i + 1]);
  }
  return std::nullopt;
}

// The file to open: the first argument that is not an option (Qt has taken its own already), as
// an absolute path, since a running program that receives it has another working folder.
QString fileArgument(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--screenshots")) {
      ++i;
      continue;
    }
    if (!arguments[i].startsWith(QLatin1Char('-'))) return QFileInfo(arguments[i]).absoluteFilePath();
  }
  return {};
}

void bringToFront(QWidget& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

// Steps 2 to 5; each completes before the next begins. A picture run leaves the user's watched
// folder alone.
void prepareServices(plivan::AppServices& services, bool watchFolder) {
  if (sqlite3_initialize() != SQLITE_OK) {
    throw plivan::StateError(QStringLiteral("SQLite başlatılamadı."));
  }
  plivan::DatabaseSeeder::seedIfEmpty(services.database.database(), services.clock);
  plivan::runTask(services.updates.initialize());
  if (watchFolder) services.slicerWatcher.initialize();
}

int takeScreenshots(plivan::AppServices& services, const QString& folder) {
  plivan::PlivanApp window(services, [] {});  // no network from a picture run
  try {
    const QStringList written = plivan::ScreenshotTour(folder, services).run(window);
    std::printf("%lld ekran görüntüsü yazıldı: %s\n", static_cast<long long>(written.size()),
                folder.toUtf8().constData());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

int run(int argc, char** argv, WindowCreated windowCreated) {
  const std::optional<std::string> screenshots = screenshotFolder(argc, argv);
  std::optional<QTemporaryDir> pictureData;
  if (screenshots) {
    // Pictures are drawn offscreen against a fresh example database, never the user's file.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Step 1: the toolkit, with fractional scale factors passed through (150 % stays 1.5).
  QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Plivan"));
  QApplication::setApplicationDisplayName(QStringLiteral("Plivan"));
  if (screenshots) {
    pictureData.emplace();
    if (!pictureData->isValid()) {
      std::fprintf(stderr, "Geçici klasör oluşturulamadı.\n");
      return 1;
    }
    qputenv("PLIVAN_DB_PATH", pictureData->filePath(QStringLiteral("ekran-goruntusu.db")).toUtf8());
    qputenv("PLIVAN_ISOLATED_TEST", "1");
  }
  plivan::installQtTranslations(app);
  const QString file = screenshots ? QString() : fileArgument(QCoreApplication::arguments());
  std::optional<plivan::SingleInstance> instance;
  if (!screenshots) {
    // A program already running for this user takes the file and comes to the front instead.
    const QString socketName = plivan::SingleInstance::defaultServerName();
    if (plivan::SingleInstance::handOff(socketName, file)) return 0;
    instance.emplace(socketName);
    if (!instance->listen()) qCWarning(plivanUi) << "a second start cannot reach this window";
  }
  plivan::AppTheme::lightTheme(app);
  const plivan::SystemClock clock;
  auto channel = std::make_unique<plivan::DesktopFileChannel>(plivan::SharedFileService::kChannelName, file);
  plivan::DesktopFileChannel& fileChannel = *channel;
  plivan::AppServices services(clock, std::move(channel));
  try {
    prepareServices(services, !screenshots);
  } catch (const std::exception& error) {
    qCCritical(plivanUi) << "start-up failed:" << error.what();
    if (screenshots) {
      std::fprintf(stderr, "%s\n", error.what());
    } else {
      QMessageBox::critical(nullptr, QStringLiteral("Plivan"),
                            QStringLiteral("Plivan başlatılamadı: ") + QString::fromUtf8(error.what()));
    }
    return 1;
  }
  if (screenshots) return takeScreenshots(services, QString::fromStdString(*screenshots));

  // Step 6: the window with the main layout.
  plivan::PlivanApp window(services);
  window.show();
  if (windowCreated != nullptr) windowCreated(&window);
  if (instance) {
    QObject::connect(&*instance, &plivan::SingleInstance::activated, &window,
                     [&window, &fileChannel](const QString& path) {
                       bringToFront(window);
                       fileChannel.deliver(path);
                     });
  }
  return QApplication::exec();
}

}  // namespace

extern "C" Q_DECL_EXPORT int plivan_app_run(int argc, char** argv) {
  return run(argc, argv, nullptr);
}

extern "C" Q_DECL_EXPORT int plivan_app_run_hosted(int argc, char** argv, WindowCreated windowCreated) {
  return run(argc, argv, windowCreated);
}
