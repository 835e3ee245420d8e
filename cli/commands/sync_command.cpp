#include "cli_command.h"
#include "cli_json.h"

#include "core/run_task.h"
#include "core/sync/sync_client_service.h"
#include "core/sync/sync_metadata.h"
#include "data/database/app_database.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <exception>
#include <istream>
#include <optional>
#include <string>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli sync status [--show-key]
plivan-cli sync create [--show-key]
plivan-cli sync connect --key-stdin
plivan-cli sync run
plivan-cli sync disconnect

Uçtan uca şifreli eşitlemeyi ekransız yürütür (ör. atölyedeki ikinci bir bilgisayarı betikle
güncel tutmak için). Eşitleme anahtarı işletim sisteminin güvenli anahtar deposunda tutulur.

  status      {"bagli": true|false, "kasa_id": "..."|null, "son_esitleme_zamani": N,
               "son_sunucu_sirasi": N}; --show-key ile "anahtar" da yazılır.
  create      Yeni bir kasa anahtarı üretir ve bu cihazı ona bağlar: {"kasa_id": "..."}.
              Anahtarı diğer cihazlara taşımak için --show-key ("anahtar") kullanın.
  connect     Standart girdinin ilk satırındaki anahtarla bağlanır: {"kasa_id": "..."}.
              Eşitleme zamanı ve sunucu imleci sıfırlanır; sonraki çalıştırma her şeyi gönderir.
  run         Bir eşitleme çalıştırır ve sonucu yazar:
              {"success": ..., "offline": ..., "pushedCount": N, "pulledCount": N,
               "errorMessage": "..."|null}
  disconnect  Anahtarı bu cihazdan siler; yerel kayıtlar olduğu gibi kalır: {"bagli": false}.

Anahtar yalnızca istendiğinde (--show-key) çıktıya yazılır; komut satırı argümanı olarak
verilmez, standart girdiden okunur (--key-stdin).

Çıkış kodları: 0 tamam; 1 kullanım hatası; 2 reddedildi ya da eşitleme hatayla bitti (iletisi
stderr'in son satırında); 3 sunucuya ulaşılamadı (çevrimdışı).
)";

constexpr int kOffline = 3;

SyncClientService makeService() {
  // A device ID per session, as the sync card makes one.
  return SyncClientService(AppDatabase::instance().database(),
                           QStringLiteral("device_%1").arg(QDateTime::currentMSecsSinceEpoch()));
}

nlohmann::ordered_json vaultJson(const SyncCredentials& credentials, bool showKey) {
  nlohmann::ordered_json json;
  json["kasa_id"] = credentials.vaultId.toStdString();
  if (showKey) json["anahtar"] = credentials.masterKeyText.toStdString();
  return json;
}

int status(CliStreams& streams, bool showKey) {
  SyncMetadata metadata(AppDatabase::instance().database());
  const auto key = runTask(SecureKeyStorage().readKey(SyncClientService::kMasterKeyName));
  const bool connected = key && !key->trimmed().isEmpty();
  nlohmann::ordered_json json;
  json["bagli"] = connected;
  const auto vaultId = metadata.read(SyncMetadata::kVaultId);
  json["kasa_id"] = connected && vaultId ? nlohmann::ordered_json(vaultId->toStdString()) : nullptr;
  json["son_esitleme_zamani"] = metadata.readNumber(SyncMetadata::kLastSyncTime);
  json["son_sunucu_sirasi"] = metadata.readNumber(SyncMetadata::kServerCursor);
  if (showKey) json["anahtar"] = connected ? nlohmann::ordered_json(key->trimmed().toStdString()) : nullptr;
  writeJson(streams, json);
  return kDone;
}

int connect(CliStreams& streams) {
  std::string line;
  std::getline(streams.in, line);
  const QString key = QString::fromStdString(line).trimmed();
  if (key.isEmpty()) return reject(streams, QStringLiteral("Standart girdide eşitleme anahtarı yok."));
  auto service = makeService();
  writeJson(streams, vaultJson(runTask(service.connectWithKey(key)), false));
  return kDone;
}

int run(CliStreams& streams) {
  auto service = makeService();
  const SyncResult result = runTask(service.sync());
  writeJson(streams, result.toJson());
  if (result.success) return kDone;
  const QString message = result.errorMessage.value_or(QString());
  if (result.offline) {
    streams.err << message.toStdString() << '\n';
    return kOffline;
  }
  return reject(streams, message);
}

int runSync(const QStringList& arguments, CliStreams& streams) {
  const QString usage = QStringLiteral(
      "Kullanım: plivan-cli sync status|create [--show-key] | connect --key-stdin | run | disconnect");
  const QString action = arguments.value(0);
  const QStringList options = arguments.mid(1);
  const bool showKey = options == QStringList{QStringLiteral("--show-key")};
  try {
    if (action == QLatin1String("status") && (options.isEmpty() || showKey)) return status(streams, showKey);
    if (action == QLatin1String("create") && (options.isEmpty() || showKey)) {
      auto service = makeService();
      writeJson(streams, vaultJson(runTask(service.createNewVault()), showKey));
      return kDone;
    }
    if (action == QLatin1String("connect") && options == QStringList{QStringLiteral("--key-stdin")})
      return connect(streams);
    if (action == QLatin1String("run") && options.isEmpty()) return run(streams);
    if (action == QLatin1String("disconnect") && options.isEmpty()) {
      auto service = makeService();
      runTask(service.disconnect());
      writeJson(streams, nlohmann::ordered_json{{"bagli", false}});
      return kDone;
    }
  } catch (const std::exception& e) {
    return reject(streams, QString::fromUtf8(e.what()));
  }
  return usageError(streams, usage);
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("sync"), QStringLiteral("Şifreli eşitleme: durum, kasa, bağlan, çalıştır, ayrıl"),
     QString::fromUtf8(kHelp), &runSync});

}  // namespace

}  // namespace plivan::cli
