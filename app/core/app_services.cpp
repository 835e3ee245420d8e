#include "core/app_services.h"

#include "core/file_import/message_channel.h"
#include "core/update/update_key_store.h"

namespace plivan {

AppServices::AppServices(const Clock& programClock)
    : clock(programClock),
      database(programClock),
      sharedFiles(MessageChannel::unanswered(SharedFileService::kChannelName)),
      printerCatalog(PrinterCatalogService::kShippedCatalog),
      updates(programClock, makeSecureUpdateKeyStore()),
      slicerWatcher(programClock),
      account(programClock) {}

}  // namespace plivan
