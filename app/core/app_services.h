#pragma once

#include "base/program_instance.h"
#include "base/time/clock.h"
#include "core/account/account_manager.h"
#include "core/catalog/printer_catalog_service.h"
#include "core/file_import/message_channel.h"
#include "core/file_import/shared_file_service.h"
#include "core/slicer_watch/slicer_watcher_service.h"
#include "core/sync/sync_update_notifier.h"
#include "core/update/update_manager.h"
#include "core/update/update_service.h"
#include "data/database/app_database.h"

#include <memory>

namespace plivan {

// The process-wide objects, built once by the start-up of the program (app/main.cpp) or of
// plivan-cli and handed down to the window, its screens and the commands. Building them opens
// no file and no connection: the database opens on first use, the update service and the folder
// watch start when start-up asks them to. The objects the program also reaches by name
// (`UpdateService::instance()` and the like) answer with these while they live.
struct AppServices {
  // `sharedFileChannel` carries files from outside the program (null: a channel nobody answers).
  explicit AppServices(const Clock& programClock,
                       std::unique_ptr<MessageChannel> sharedFileChannel = nullptr);
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  const Clock& clock;
  AppDatabase database;
  SharedFileService sharedFiles;
  SyncUpdateNotifier syncNotifier;
  PrinterCatalogService printerCatalog;
  UpdateService updates;
  UpdateManager updateManager;
  SlicerWatcherService slicerWatcher;
  // The device's one account, over the primary service endpoint with the network policy of the
  // service endpoints; its key store is the program's secure store.
  AccountManager account;

 private:
  ProgramInstance<AppDatabase> databaseInstance_{database};
  ProgramInstance<SyncUpdateNotifier> syncNotifierInstance_{syncNotifier};
  ProgramInstance<PrinterCatalogService> printerCatalogInstance_{printerCatalog};
  ProgramInstance<UpdateService> updatesInstance_{updates};
  ProgramInstance<UpdateManager> updateManagerInstance_{updateManager};
  ProgramInstance<SlicerWatcherService> slicerWatcherInstance_{slicerWatcher};
};

}  // namespace plivan
