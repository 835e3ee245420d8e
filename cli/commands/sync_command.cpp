/*
 * Implements `sync`, which sets up, inspects, runs and removes end-to-end encrypted sync from the
 * command line. runSync parses the subcommand and its flags once, then dispatches to status,
 * create, connect, run or disconnect. Each of these takes the key either from a --key-file
 * SyncKeyFile or from the platform key store through SecureKeyStorage. create and connect both go
 * through adopt, which stores the key and resets sync state, and without a key file they first
 * refuse when the store is not persistent. Any std::exception becomes a rejection with its text,
 * while an offline sync exits with its own code.
 */
#include "cli_command.h"
#include "cli_json.h"
#include "sync_command_key_file.h"

#include "base/errors.h"
#include "base/network/service_endpoints.h"
#include "core/app_services.h"
#include "core/run_task.h"
#include "core/sync/sync_client_service.h"
#include "core/sync/sync_metadata.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <istream>
#include <optional>
#include <string>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli sync status [--show-key] [--key-file DOSYA]
plivan-cli sync create [--show-key] [--key-file DOSYA]
plivan-cli sync connect --key-stdin [--key-file DOSYA]
plivan-cli sync run [--key-file DOSYA]
plivan-cli sync disconnect [--key-file DOSYA]

Uçtan uca şifreli eşitlemeyi ekransız yürütür (ör. atölyedeki ikinci bir bilgisayarı betikle
güncel tutmak için). Eşitleme anahtarı işletim sisteminin güvenli anahtar deposunda (Linux'ta
Secret Service, ör. GNOME Keyring ya da KWallet) tutulur.

  status      {"bagli": true|false, "kasa_id": "..."|null, "son_esitleme_zamani": N,
               "son_sunucu_sirasi": N}; --show-key ile "anahtar" da yazılır.
  create      Yeni bir kasa anahtarı üretir ve bu cihazı ona bağlar: {"kasa_id": "..."}.
              Anahtarı diğer cihazlara taşımak için --show-key ("anahtar") kullanın.
  connect     Standart girdinin ilk satırındaki anahtarla bağlanır: {"kasa_id": "..."}.
              Eşitleme zamanı ve sunucu imleci sıfırlanır; sonraki çalıştırma her şeyi gönderir.
  run         Bir eşitleme çalıştırır ve sonucu yazar:
              {"success": ..., "offline": ..., "pushedCount": N, "pulledCount": N,
               "errorMessage": "..."|null}
              Anahtar yoksa "eşitleme kurulu değil" iletisiyle 2 döner.
  disconnect  Anahtarı bu cihazdan (--key-file ile dosyayı) siler; yerel kayıtlar olduğu gibi
              kalır: {"bagli": false}.

Güvenli anahtar deposu olmayan bir sistemde (ekransız sunucu, Secret Service çalışmıyor)
anahtar kalıcı olarak saklanamaz: create ve connect bu durumda anahtarı kaybetmek yerine 2
koduyla reddedilir. Böyle bir sistemde anahtarı bir dosyada tutun:

  --key-file DOSYA  create ve connect anahtarı DOSYA'ya yazar (yalnızca sahibi okuyup
                    yazabilir: 0600; var olan dosyanın yerine geçer); run, status ve
                    disconnect anahtarı depodan değil DOSYA'dan alır. Sahibinden başka
                    birinin erişebildiği (grup ya da herkes için izni olan) bir anahtar
                    dosyası reddedilir: anahtarı okuyan kasaya erişir, değiştiren verileri
                    kendi kasasına çeker. Her komutta aynı DOSYA'yı verin.

Sunucu: atölyenin kendi plivan-server'ı PLIVAN_SERVER_URL=https://SUNUCU[:PORT] ile (ortam
değişkeni ya da yapılandırma dosyasında aynı anahtar) verilir; eşitleme o zaman yalnızca o
sunucuyla yapılır. Verilmezse programın yerleşik sunucuları kullanılır.

Anahtar yalnızca istendiğinde (--show-key) çıktıya yazılır; komut satırı argümanı olarak
verilmez, standart girdiden okunur (--key-stdin).

Çıkış kodları: 0 tamam; 1 kullanım hatası; 2 reddedildi ya da eşitleme hatayla bitti (iletisi
stderr'in son satırında); 3 sunucuya ulaşılamadı (çevrimdışı).
)";

// Exit code for an unreachable server. It differs from kDone and from the rejection code, so a
// script can retry on this case alone.
constexpr int kOffline = 3;

// The parsed form of the words after "sync": action is the first word and the rest are flags.
// keyFile is set only when --key-file named a non-empty path.
struct Options {
  QString action;
  bool showKey = false;
  bool keyStdin = false;
  std::optional<SyncKeyFile> keyFile;
};

// Each option at most once; --key-file takes the next argument as its file.
std::optional<Options> parse(const QStringList& arguments) {
  // No subcommand at all is a usage error.
  if (arguments.isEmpty()) return std::nullopt;
  Options options;
  options.action = arguments.first();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--show-key") && !options.showKey) {
      options.showKey = true;
    } else if (argument == QLatin1String("--key-stdin") && !options.keyStdin) {
      options.keyStdin = true;
    } else if (argument == QLatin1String("--key-file") && !options.keyFile && i + 1 < arguments.size() &&
               !arguments[i + 1].isEmpty()) {
      // Reached only when --key-file is new and followed by a non-empty argument. Otherwise, like
      // any unknown or repeated flag, it falls to the final branch and fails the parse.
      options.keyFile.emplace(arguments[++i]);
    } else {
      return std::nullopt;
    }
  }
  const QString& action = options.action;
  // --show-key fits only status and create. --key-stdin is required for connect and forbidden
  // elsewhere, so both "connect" without it and "run --key-stdin" fail.
  const bool showKeyAllowed = action == QLatin1String("status") || action == QLatin1String("create");
  if (options.showKey && !showKeyAllowed) return std::nullopt;
  if (options.keyStdin != (action == QLatin1String("connect"))) return std::nullopt;
  // The action is checked last, so an unknown word with valid flags, such as "foo --key-file k",
  // still fails.
  const bool known = showKeyAllowed || action == QLatin1String("connect") || action == QLatin1String("run") ||
                     action == QLatin1String("disconnect");
  if (!known) return std::nullopt;
  return options;
}

// Each call builds a fresh service. The device ID embeds the current epoch milliseconds, so
// separate invocations get different IDs.
SyncClientService makeService(AppServices& services) {
  // A device ID per session, as the sync card makes one. The server is the workshop's own when
  // PLIVAN_SERVER_URL names one, else the build's primary endpoint.
  return SyncClientService(services.database.database(), services.clock,
                           QStringLiteral("device_%1").arg(services.clock.epochMilliseconds()),
                           SecureKeyStorage(), ServiceEndpoints::current().primary);
}

// The key text goes into the output only on request.
nlohmann::ordered_json vaultJson(const SyncCredentials& credentials, bool showKey) {
  nlohmann::ordered_json json;
  json["kasa_id"] = credentials.vaultId.toStdString();
  if (showKey) json["anahtar"] = credentials.masterKeyText.toStdString();
  return json;
}

// The key this device syncs with: from the key file when one is named, else from the key store.
std::optional<QString> currentKey(const Options& options) {
  // With a key file the key store is not consulted at all, even when the file is missing. read
  // returns nothing for a missing or blank file and throws StateError for an unsafe or unreadable
  // one.
  if (options.keyFile) return options.keyFile->read();
  auto key = runTask(SecureKeyStorage().readKey(SyncClientService::kMasterKeyName));
  // A stored key made only of white space counts as no key; otherwise the trimmed text is
  // returned.
  if (!key || key->trimmed().isEmpty()) return std::nullopt;
  return key->trimmed();
}

// A key put only into process memory would be gone when the command ends, while the command
// reported success: refuse instead, before a new key is even made.
void requireDurableStore() {
  // When the store is not persistent, a StateError is thrown, and runSync's catch turns it into a
  // rejection.
  if (runTask(SecureKeyStorage::isPersistent())) return;
  throw StateError(QStringLiteral(
      "Güvenli anahtar deposuna (Secret Service) ulaşılamıyor; eşitleme anahtarı bu sistemde kalıcı "
      "olarak saklanamaz. Anahtarı bir dosyada tutmak için --key-file DOSYA verin "
      "(plivan-cli help sync)."));
}

// Keeps the key where the options say and starts the vault from scratch on this device.
nlohmann::ordered_json adopt(AppServices& services, const Options& options, SyncCredentials credentials) {
  // With a key file, the key is written there and SyncMetadata is restarted for the vault
  // directly, bypassing the service. Without one, connectWithKey on a fresh service takes the key,
  // and the credentials it returns are what gets printed.
  if (options.keyFile) {
    options.keyFile->write(credentials.masterKeyText);
    SyncMetadata(services.database.database()).restart(credentials.vaultId);
    return vaultJson(credentials, options.showKey);
  }
  auto service = makeService(services);
  return vaultJson(runTask(service.connectWithKey(credentials.masterKeyText)), options.showKey);
}

int status(AppServices& services, CliStreams& streams, const Options& options) {
  const auto key = currentKey(options);
  SyncMetadata metadata(services.database.database());
  nlohmann::ordered_json json;
  // "bagli" only records that a key is present; nothing is checked against the server.
  json["bagli"] = key.has_value();
  // The vault of the key in use; the stored ID only for a key that cannot be read.
  std::optional<QString> vaultId;
  if (key) {
    try {
      // The vault ID is recomputed from the key, so it matches the key actually in use. If
      // derivation throws, the ID last stored in metadata is shown instead.
      vaultId = SyncCrypto::deriveCredentials(*key).vaultId;
    } catch (const std::exception&) {
      vaultId = metadata.read(SyncMetadata::kVaultId);
    }
  }
  // Without a key the vault field is null, even if metadata still holds an ID.
  json["kasa_id"] = vaultId ? nlohmann::ordered_json(vaultId->toStdString()) : nullptr;
  json["son_esitleme_zamani"] = metadata.readNumber(SyncMetadata::kLastSyncTime);
  json["son_sunucu_sirasi"] = metadata.readNumber(SyncMetadata::kServerCursor);
  if (options.showKey) json["anahtar"] = key ? nlohmann::ordered_json(key->toStdString()) : nullptr;
  writeJson(streams, json);
  return kDone;
}

int create(AppServices& services, CliStreams& streams, const Options& options) {
  // With a key file the store check is skipped, because the file is where the key will persist.
  if (!options.keyFile) requireDurableStore();
  writeJson(streams, adopt(services, options, SyncCrypto::generateCredentials()));
  return kDone;
}

int connect(AppServices& services, CliStreams& streams, const Options& options) {
  std::string line;
  // Only the first line of standard input is read. An empty input, or a line of spaces, is
  // rejected before anything else happens.
  std::getline(streams.in, line);
  const QString key = QString::fromStdString(line).trimmed();
  if (key.isEmpty()) return reject(streams, QStringLiteral("Standart girdide eşitleme anahtarı yok."));
  // The key is derived before the store check and before any write, so a malformed key ends in
  // runSync's catch without touching the file, the store or the metadata.
  SyncCredentials credentials = SyncCrypto::deriveCredentials(key);  // a bad key stops here
  if (!options.keyFile) requireDurableStore();
  writeJson(streams, adopt(services, options, std::move(credentials)));
  return kDone;
}

int run(AppServices& services, CliStreams& streams, const Options& options) {
  const auto key = currentKey(options);
  // The hint goes to stderr first, then reject writes its message, so the reason stays the last
  // stderr line.
  if (!key) {
    streams.err << "Önce 'plivan-cli sync create' ya da 'plivan-cli sync connect --key-stdin' çalıştırın "
                   "(güvenli anahtar deposu olmayan sistemde --key-file DOSYA ile).\n";
    return reject(streams, QStringLiteral("eşitleme kurulu değil"));
  }
  auto service = makeService(services);
  const SyncResult result = runTask(service.syncWithKey(*key));
  // The result JSON is written in every case, failures included, so scripts always get the counts
  // and errorMessage on stdout alongside the exit code.
  writeJson(streams, result.toJson());
  if (result.success) return kDone;
  const QString message = result.errorMessage.value_or(QString());
  // An offline failure prints its message on stderr and exits with kOffline instead of going
  // through reject.
  if (result.offline) {
    streams.err << message.toStdString() << '\n';
    return kOffline;
  }
  return reject(streams, message);
}

int disconnect(AppServices& services, CliStreams& streams, const Options& options) {
  // Removing a key file also restarts metadata with no vault, and a missing file is no error.
  // Without a key file, the service's disconnect is run instead.
  if (options.keyFile) {
    options.keyFile->remove();
    SyncMetadata(services.database.database()).restart();
  } else {
    auto service = makeService(services);
    runTask(service.disconnect());
  }
  writeJson(streams, nlohmann::ordered_json{{"bagli", false}});
  return kDone;
}

int runSync(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  const auto options = parse(arguments);
  if (!options) {
    return usageError(streams, QStringLiteral("Kullanım: plivan-cli sync status|create [--show-key] | "
                                              "connect --key-stdin | run | disconnect [--key-file DOSYA]"));
  }
  // A single handler covers every subcommand: any std::exception becomes a rejection carrying its
  // what() text.
  try {
    const QString& action = options->action;
    if (action == QLatin1String("status")) return status(services, streams, *options);
    if (action == QLatin1String("create")) return create(services, streams, *options);
    if (action == QLatin1String("connect")) return connect(services, streams, *options);
    if (action == QLatin1String("run")) return run(services, streams, *options);
    // Anything not matched above can only be disconnect, because parse already refused unknown
    // actions.
    return disconnect(services, streams, *options);
  } catch (const std::exception& e) {
    return reject(streams, QString::fromUtf8(e.what()));
  }
}

// Adds the command to the registry during static initialisation; the bool is never read.
[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("sync"), QStringLiteral("Şifreli eşitleme: durum, kasa, bağlan, çalıştır, ayrıl"),
     QString::fromUtf8(kHelp), &runSync});

}  // namespace

}  // namespace plivan::cli
