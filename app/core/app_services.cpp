/*
 * Builds the process-wide services in member order, handing the one program clock to each that
 * needs it and putting a channel nobody answers in place of a null shared-file channel.
 */
#include "core/app_services.h"

#include "core/file_import/message_channel.h"
#include "core/update/update_key_store.h"

namespace plivan {

AppServices::AppServices(const Clock& programClock, std::unique_ptr<MessageChannel> sharedFileChannel)
    : clock(programClock),
      database(programClock),
      sharedFiles(sharedFileChannel ? std::move(sharedFileChannel)
                                    : MessageChannel::unanswered(SharedFileService::kChannelName)),
      printerCatalog(PrinterCatalogService::kShippedCatalog),
      updates(programClock, makeSecureUpdateKeyStore()),
      slicerWatcher(programClock),
      account(programClock) {}

}  // namespace plivan
