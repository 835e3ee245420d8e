/*
 * Implements `update check`: runs the update service's check, then reports the status, the status
 * message and any available update as one JSON object. Status and message are read from the
 * service after the check task finishes. An error status still writes the JSON and then rejects
 * with the status message.
 */
#include "cli_command.h"
#include "cli_json.h"

#include "core/app_services.h"
#include "core/run_task.h"
#include "core/update/update_key_store.h"
#include "core/update/update_service.h"

#include <qcoro/qcorotask.h>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli update check [--force]

Güncelleme sunucusundan imzalı sürüm manifestini alır, yayıncının Ed25519 imzasını doğrular ve
çalışan derlemeyle karşılaştırır. Sonucu tek satır JSON olarak standart çıktıya yazar:

  {"status": "idle"|"checking"|"upToDate"|"updateAvailable"|"error",
   "statusMessage": "...",
   "update": null | {"surum": "...", "kod": N, "url": "..."}}

--force olmadan, otomatik denetim kapalıysa, erteleme sürüyorsa ya da son başarılı denetim
24 saatten yeniyse hiçbir şey denetlenmez ("status": "idle").

Çıkış kodları: 0 denetlendi (ya da atlandı); 2 denetim hatayla bitti (durum metni stderr'in son
satırında); 1 kullanım hatası.
)";

const char* statusName(UpdateCheckStatus status) {
  switch (status) {
    case UpdateCheckStatus::idle:
      return "idle";
    case UpdateCheckStatus::checking:
      return "checking";
    case UpdateCheckStatus::upToDate:
      return "upToDate";
    case UpdateCheckStatus::updateAvailable:
      return "updateAvailable";
    case UpdateCheckStatus::error:
      return "error";
  }
  // Reached only for a value outside the listed enumerators, which is then reported as an error.
  return "error";
}

int runUpdate(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  // Only "check" and "check --force" are accepted; any other second word, or a third argument, is
  // a usage error.
  const bool force = arguments.size() == 2 && arguments.at(1) == QLatin1String("--force");
  if (arguments.isEmpty() || arguments.first() != QLatin1String("check") ||
      (arguments.size() == 2 && !force) || arguments.size() > 2) {
    return usageError(streams, QStringLiteral("Kullanım: plivan-cli update check [--force]"));
  }
  UpdateService& service = services.updates;
  const auto update = runTask(service.checkForUpdate(force));

  nlohmann::ordered_json json;
  json["status"] = statusName(service.checkStatus());
  json["statusMessage"] = service.statusMessage().toStdString();
  // The key is set to null first so it is always present, then replaced when an update was found.
  json["update"] = nullptr;
  if (update) {
    json["update"] = {{"surum", update->manifest.surum.toStdString()},
                      {"kod", update->manifest.kod},
                      {"url", update->artifact.url.toStdString()}};
  }
  writeJson(streams, json);
  // The JSON is written before rejecting, so even a failed check leaves its status on stdout.
  if (service.checkStatus() == UpdateCheckStatus::error) return reject(streams, service.statusMessage());
  return kDone;
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("update"), QStringLiteral("İmzalı sürüm manifestiyle güncelleme denetler"),
     QString::fromUtf8(kHelp), &runUpdate});

}  // namespace

}  // namespace plivan::cli
