#include "core/sync/sync_client_service.h"

#include "base/errors.h"
#include "base/network/network_error.h"
#include "base/network/service_endpoints.h"
#include "base/time/clock.h"
#include "core/sync/encrypted_sync_record.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_integrity_exception.h"
#include "core/sync/sync_metadata.h"
#include "data/database/database_change_notifier.h"
#include "data/database/sqlite_database.h"

#include <QCoreApplication>
#include <QFuture>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <type_traits>

namespace plivan {

Q_LOGGING_CATEGORY(lcSync, "plivan.sync")

namespace {

// The service could not be reached, or did not answer in time.
class SyncTransportError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

// A refused step of the run whose message is already the result's text.
class SyncRunFailure : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

QString normalized(const QString& address) {
  QString result = address.trimmed();
  while (result.endsWith(QLatin1Char('/'))) result.chop(1);
  return result;
}

[[noreturn]] void refuseAddress(const QString& address) {
  QStringList accepted = ServiceEndpoints::current().acceptedAddresses();
  const QString last = accepted.takeLast();
  throw ArgumentError(QStringLiteral("İzin verilmeyen sunucu adresi: ") + address +
                      QStringLiteral(". Yalnızca %1 ve %2 adresleri kabul edilir.")
                          .arg(accepted.join(QStringLiteral(", ")), last));
}

QString validatedBaseUrl(const QString& address) {
  if (address.trimmed().isEmpty()) return normalized(ServiceEndpoints::current().primary);
  const QString url = normalized(address);
  if (SyncClientService::isAllowedServerUrl(url)) return url;
  refuseAddress(address);
}

QString baseUrlAllowedBy(const QString& address, const NetworkPolicy& policy) {
  const QString url = normalized(address.trimmed().isEmpty() ? ServiceEndpoints::current().primary : address);
  if (policy.allows(QUrl(url, QUrl::StrictMode))) return url;
  refuseAddress(address);
}

// Body text in the charset the content type names; ISO-8859-1 when it names none it knows.
std::string decodedBody(const QByteArray& body, const QByteArray& contentType) {
  return decodeText(body, contentType).toStdString();
}

[[noreturn]] void unreadablePage(const char* key) {
  throw FormatError(QStringLiteral("Sunucu yanıtında \"%1\" alanı hatalı.").arg(QLatin1String(key)));
}

// Any JSON number truncated toward zero, if it fits a 64-bit integer.
long long truncatedCursor(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<unsigned long long>();
    if (number > static_cast<unsigned long long>(LLONG_MAX)) unreadablePage("yeni_imlec");
    return static_cast<long long>(number);
  }
  if (value.is_number_integer()) return value.get<long long>();
  const double number = std::trunc(value.get<double>());
  if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) unreadablePage("yeni_imlec");
  return static_cast<long long>(number);
}

struct Page {
  std::vector<EncryptedSyncRecord> records;
  std::optional<long long> cursor;
  bool more = false;
};

Page readPage(const std::string& text) {
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) throw FormatError(QStringLiteral("Sunucu yanıtı okunamadı."));
  Page page;
  if (const auto it = object.find("kayitlar"); it != object.end() && !it->is_null()) {
    if (!it->is_array()) unreadablePage("kayitlar");
    page.records.reserve(it->size());
    for (const auto& record : *it) page.records.push_back(EncryptedSyncRecord::fromJson(record));
  }
  if (const auto it = object.find("yeni_imlec"); it != object.end() && !it->is_null()) {
    if (!it->is_number()) unreadablePage("yeni_imlec");
    page.cursor = truncatedCursor(*it);
  }
  if (const auto it = object.find("kalan_var"); it != object.end() && !it->is_null()) {
    if (!it->is_boolean()) unreadablePage("kalan_var");
    page.more = it->get<bool>();
  }
  return page;
}

// What the worker made of one pulled page: the records it wrote on the run's own connection, or,
// when the run has none, the opened records for the window's connection to merge.
struct PageOutcome {
  std::optional<long long> cursor;
  bool more = false;
  int applied = 0;
  std::vector<SyncEngine::OpenedRecord> opened;
};

// The local changes sealed and laid out as the push body.
struct Outgoing {
  int count = 0;
  QByteArray payload;
};

// A value made on a worker, or what it threw there.
template <typename T>
struct Done {
  std::optional<T> value;
  std::exception_ptr failure;
};

// Runs `work` on a pool thread while the event loop keeps turning; hands back its value, or
// throws here what it threw there.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> offThread(Work work) {
  using T = std::invoke_result_t<Work>;
  // Made in its own statement: g++ 12 frees the temporaries of a co_await expression twice.
  QFuture<Done<T>> future = QtConcurrent::run([work = std::move(work)] {
    // Encryption leaves per-thread library state behind on this pool thread.
    const auto release = qScopeGuard([] { crypto::releaseThreadState(); });
    try {
      return Done<T>{work(), nullptr};
    } catch (...) {
      return Done<T>{std::nullopt, std::current_exception()};
    }
  });
  Done<T> done = co_await future;
  if (done.failure) std::rethrow_exception(done.failure);
  co_return std::move(*done.value);
}

// A database with a file can be opened a second time for the run; one in memory cannot.
bool hasOwnFile(const SqliteDatabase& database) {
  const QString& path = database.path();
  return !path.isEmpty() && path != QStringLiteral(":memory:") && !path.startsWith(QStringLiteral("file:"));
}

// The run's own connection to the database file, used on a worker so that reading, sealing,
// opening and merging rows never holds up the window. What its commits change is announced
// through the window's connection, as if that connection had written it.
class RunConnection {
 public:
  explicit RunConnection(SqliteDatabase& window) : connection_(SqliteDatabase::open(window.path())) {
    // A write of the window's connection holds the file for a moment: wait for it, do not fail.
    connection_->rawQuery(QStringLiteral("PRAGMA busy_timeout = 10000"));
    QObject::connect(&connection_->changes(), &DatabaseChangeNotifier::tablesChanged, &window.changes(),
                     &DatabaseChangeNotifier::tablesChanged);
  }
  ~RunConnection() {
    // The announcement of the last commit is still queued: hand it on before the notifier goes.
    QCoreApplication::sendPostedEvents(&connection_->changes(), QEvent::MetaCall);
  }
  RunConnection(const RunConnection&) = delete;
  RunConnection& operator=(const RunConnection&) = delete;

  SqliteDatabase& get() { return *connection_; }

 private:
  std::unique_ptr<SqliteDatabase> connection_;
};

Outgoing collectOutgoing(SqliteDatabase& database, const crypto::SecretBytes& key, const QString& deviceId,
                         long long since) {
  const std::vector<EncryptedSyncRecord> changes =
      SyncEngine(database, key, deviceId).collectLocalChanges(since);
  Outgoing outgoing;
  outgoing.count = static_cast<int>(changes.size());
  if (changes.empty()) return outgoing;
  nlohmann::ordered_json body;
  auto& list = body["kayitlar"] = nlohmann::ordered_json::array();
  for (const auto& record : changes) list.push_back(record.toJson());
  outgoing.payload = QByteArray::fromStdString(body.dump());
  return outgoing;
}

// Applies the merge on the run's own connection. The write lock is taken before the first read,
// so a write of the window's connection is waited for rather than failing the page half-way.
int applyOnOwnConnection(SqliteDatabase& connection, const crypto::SecretBytes& key, const QString& deviceId,
                         const std::vector<SyncEngine::OpenedRecord>& opened) {
  connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
  auto rollback = qScopeGuard([&connection] {
    try {
      if (connection.inTransaction()) connection.execute(QStringLiteral("ROLLBACK"));
    } catch (const std::exception& e) {
      qCWarning(lcSync) << "Rollback failed:" << e.what();
    }
  });
  const int applied = SyncEngine(connection, key, deviceId).applyOpened(opened);
  connection.execute(QStringLiteral("COMMIT"));
  rollback.dismiss();
  return applied;
}

PageOutcome preparePage(const QByteArray& body, const QByteArray& contentType, const crypto::SecretBytes& key,
                        SqliteDatabase* ownConnection, const QString& deviceId) {
  Page page = readPage(decodedBody(body, contentType));
  PageOutcome outcome{page.cursor, page.more, 0, {}};
  if (page.records.empty()) return outcome;
  outcome.opened = SyncEngine::openRemoteChanges(std::move(page.records), key);
  if (ownConnection != nullptr) {
    outcome.applied = applyOnOwnConnection(*ownConnection, key, deviceId, outcome.opened);
    outcome.opened.clear();
  }
  return outcome;
}

SyncResult resultOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SyncIntegrityException& e) {
    qCWarning(lcSync) << "Sync stopped:" << e.toString();
    return SyncResult::error(
        QStringLiteral("Eşitleme verisinin bütünlüğü doğrulanamadı (kayıt kurcalanmış veya bozuk)."));
  } catch (const SyncTransportError& e) {
    qCInfo(lcSync) << "Sync service unreachable:" << e.message();
    return SyncResult::offlineResult();
  } catch (const SyncRunFailure& e) {
    return SyncResult::error(e.message());
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("timed out")) || lower.contains(QLatin1String("connection failed")) ||
        lower.contains(QLatin1String("socketexception"))) {
      return SyncResult::offlineResult();
    }
    return SyncResult::error(QStringLiteral("Eşitleme sırasında hata oluştu: ") + text);
  } catch (...) {
    return SyncResult::error(QStringLiteral("Eşitleme sırasında hata oluştu: bilinmeyen hata"));
  }
}

}  // namespace

SyncClientService::SyncClientService(SqliteDatabase& database, const Clock& clock, QString deviceId,
                                     SecureKeyStorage keyStore, const QString& serverAddress)
    : database_(database),
      clock_(clock),
      deviceId_(std::move(deviceId)),
      keyStore_(keyStore),
      baseUrl_(validatedBaseUrl(serverAddress)),
      network_(NetworkClient::sharedAccessManager(), NetworkPolicy::serviceEndpoints()) {}

SyncClientService::SyncClientService(SqliteDatabase& database, const Clock& clock, QString deviceId,
                                     SecureKeyStorage keyStore, const QString& serverAddress,
                                     NetworkPolicy policy, QNetworkAccessManager* client)
    : database_(database),
      clock_(clock),
      deviceId_(std::move(deviceId)),
      keyStore_(keyStore),
      baseUrl_(baseUrlAllowedBy(serverAddress, policy)),
      network_(client != nullptr ? client : NetworkClient::sharedAccessManager(), std::move(policy)) {}

SyncClientService::SyncClientService(TestingTag, SqliteDatabase& database, const Clock& clock,
                                     QString deviceId, QString baseUrl, QNetworkAccessManager* client)
    : database_(database),
      clock_(clock),
      deviceId_(std::move(deviceId)),
      baseUrl_(normalized(baseUrl)),
      network_(client != nullptr ? client : NetworkClient::sharedAccessManager(),
               NetworkPolicy({QUrl(baseUrl_)})) {}

SyncClientService SyncClientService::forTesting(SqliteDatabase& database, const Clock& clock,
                                                QString deviceId, const QString& baseUrl,
                                                QNetworkAccessManager* client) {
  return SyncClientService(TestingTag{}, database, clock, std::move(deviceId), baseUrl, client);
}

bool SyncClientService::isAllowedServerUrl(const QString& address) {
  return ServiceEndpoints::current().isServiceAddress(address);
}

void SyncClientService::setTimeLimitsForTesting(std::chrono::milliseconds vault,
                                                std::chrono::milliseconds transfer) {
  vaultLimit_ = vault;
  transferLimit_ = transfer;
}

QCoro::Task<bool> SyncClientService::isSyncConfigured() {
  const auto key = co_await keyStore_.readKey(kMasterKeyName);
  co_return key && !key->trimmed().isEmpty();
}

QCoro::Task<SyncCredentials> SyncClientService::remember(SyncCredentials credentials) {
  co_await keyStore_.writeKey(kMasterKeyName, credentials.masterKeyText);
  SyncMetadata(database_).restart(credentials.vaultId);
  co_return credentials;
}

QCoro::Task<SyncCredentials> SyncClientService::connectWithKey(QString keyText) {
  SyncCredentials credentials = SyncCrypto::deriveCredentials(keyText);
  co_return co_await remember(std::move(credentials));
}

QCoro::Task<SyncCredentials> SyncClientService::createNewVault() {
  SyncCredentials credentials = SyncCrypto::generateCredentials();
  co_return co_await remember(std::move(credentials));
}

QCoro::Task<void> SyncClientService::disconnect() {
  co_await keyStore_.deleteKey(kMasterKeyName);
  SyncMetadata(database_).restart();
}

SyncClientService::Headers SyncClientService::vaultHeaders(const SyncCredentials& credentials,
                                                           bool withContentType) {
  Headers headers{{"Authorization", "Bearer " + credentials.authToken.toUtf8()},
                  {"X-Kasa-Id", credentials.vaultId.toUtf8()}};
  if (withContentType)
    headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("application/json")));
  return headers;
}

QCoro::Task<bool> SyncClientService::deleteVaultOnServer() {
  const auto key = co_await keyStore_.readKey(kMasterKeyName);
  if (!key) co_return false;
  bool deleted = false;
  try {
    const SyncCredentials credentials = SyncCrypto::deriveCredentials(*key);
    Headers headers = vaultHeaders(credentials, false);
    QByteArray noBody;
    const Answer answer = co_await send("DELETE", QStringLiteral("/v1/kasa"), std::move(headers),
                                        std::move(noBody), vaultLimit_);
    deleted = answer.status == 200 || answer.status == 404;
  } catch (const std::exception& e) {
    qCInfo(lcSync) << "Vault deletion failed:" << e.what();
  }
  if (deleted) co_await disconnect();
  co_return deleted;
}

QCoro::Task<SyncClientService::Answer> SyncClientService::send(QByteArray method, QString pathAndQuery,
                                                               Headers headers, QByteArray body,
                                                               std::chrono::milliseconds limit,
                                                               AnswerKind kind) const {
  NetworkRequest request;
  request.method = std::move(method);
  request.url = QUrl(baseUrl_ + pathAndQuery);
  request.headers = std::move(headers);
  request.body = std::move(body);
  request.timeLimit = limit;
  request.kind = kind;
  NetworkAnswer answer;
  try {
    answer = co_await network_.send(std::move(request));
  } catch (const NetworkError& e) {
    // Unreached, late or cut off: offline. A refused address or an oversized answer fails the run.
    if (e.isTransportFailure()) throw SyncTransportError(e.message());
    throw;
  }
  co_return Answer{answer.status, std::move(answer.body), answer.header("Content-Type")};
}

QCoro::Task<SyncResult> SyncClientService::sync() {
  std::optional<QString> key;
  try {
    key = co_await keyStore_.readKey(kMasterKeyName);
  } catch (...) {
    key.reset();
  }
  if (!key || key->trimmed().isEmpty()) co_return SyncResult::done(0, 0);
  co_return co_await syncWithKey(std::move(*key));
}

QCoro::Task<SyncResult> SyncClientService::syncWithKey(QString keyText) {
  std::optional<SyncCredentials> credentials;
  QString keyError;
  try {
    credentials = SyncCrypto::deriveCredentials(keyText);
  } catch (const std::exception& e) {
    keyError = QString::fromUtf8(e.what());
  }
  if (!credentials) co_return SyncResult::error(QStringLiteral("Geçersiz eşitleme anahtarı: ") + keyError);

  std::exception_ptr failure;
  SyncResult result;
  try {
    result = co_await run(std::move(*credentials));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) result = resultOf(failure);
  qCInfo(lcSync) << "Sync run:"
                 << (result.success   ? "done"
                     : result.offline ? "offline"
                                      : "failed")
                 << "pushed" << result.pushedCount << "pulled" << result.pulledCount;
  co_return result;
}

QCoro::Task<SyncResult> SyncClientService::run(SyncCredentials credentials) {
  SyncMetadata metadata(database_);
  // Progress recorded for another vault means nothing in this one: a login, a password reset or
  // a pasted key may have put another vault's key on the device since. Starting from scratch pulls
  // the vault's earlier changes and pushes every local row; the merge skips what is already equal.
  if (metadata.read(SyncMetadata::kVaultId) != credentials.vaultId) {
    qCInfo(lcSync) << "Vault changed since the last run: syncing from the start";
    metadata.restart(credentials.vaultId);
  }
  const long long lastRun = metadata.readNumber(SyncMetadata::kLastSyncTime);
  long long cursor = metadata.readNumber(SyncMetadata::kServerCursor);

  // The vault call carries only the token's digest, never the token.
  nlohmann::ordered_json vault;
  vault["kasa_id"] = credentials.vaultId.toStdString();
  vault["belirtec_ozeti"] = SyncCrypto::hashAuthToken(credentials.authToken).toStdString();
  Headers jsonOnly{{"Content-Type", "application/json"}};
  QByteArray vaultBody = QByteArray::fromStdString(vault.dump());
  const Answer opened = co_await send("POST", QStringLiteral("/v1/kasa"), std::move(jsonOnly),
                                      std::move(vaultBody), vaultLimit_);
  if (opened.status != 200 && opened.status != 201)
    throw SyncRunFailure(QStringLiteral("Sunucu kasa bağlantı hatası: %1").arg(opened.status));

  // Reading, sealing, opening and merging rows run on a worker over a connection of the run's own.
  // A database without a file (in memory) is read and merged here; its pages are still parsed and
  // opened on the worker.
  std::optional<RunConnection> own;
  if (hasOwnFile(database_)) own.emplace(database_);
  SqliteDatabase* ownConnection = own ? &own->get() : nullptr;
  const crypto::SecretBytes key = credentials.encryptionKey;
  const QString deviceId = deviceId_;
  Outgoing outgoing;
  if (ownConnection != nullptr) {
    // Named first, the task too: g++ 12 frees the temporaries of a co_await expression twice.
    auto collect = [ownConnection, key, deviceId, lastRun] {
      return collectOutgoing(*ownConnection, key, deviceId, lastRun);
    };
    QCoro::Task<Outgoing> collecting = offThread(std::move(collect));
    outgoing = co_await collecting;
  } else {
    outgoing = collectOutgoing(database_, key, deviceId, lastRun);
  }
  const long long runTime = clock_.epochMilliseconds();
  int pushed = 0;
  if (outgoing.count > 0) {
    Headers headers = vaultHeaders(credentials, true);
    const Answer answer = co_await send("PUT", QStringLiteral("/v1/kayitlar"), std::move(headers),
                                        std::move(outgoing.payload), transferLimit_);
    if (answer.status != 200)
      throw SyncRunFailure(QStringLiteral("Kayıtlar sunucuya yüklenemedi: %1").arg(answer.status));
    pushed = outgoing.count;
  }

  SyncEngine engine(database_, key, deviceId);
  int pulled = 0;
  for (bool more = true; more;) {
    const QString path = QStringLiteral("/v1/degisiklikler?sonra=%1&limit=%2").arg(cursor).arg(kPageSize);
    Headers headers = vaultHeaders(credentials, true);
    QByteArray noBody;
    const Answer answer = co_await send("GET", path, std::move(headers), std::move(noBody), transferLimit_,
                                        AnswerKind::SyncPage);
    if (answer.status != 200)
      throw SyncRunFailure(QStringLiteral("Sunucudan değişiklikler alınamadı: %1").arg(answer.status));
    const QByteArray body = answer.body;
    const QByteArray contentType = answer.contentType;
    auto prepare = [body, contentType, key, ownConnection, deviceId] {
      return preparePage(body, contentType, key, ownConnection, deviceId);
    };
    QCoro::Task<PageOutcome> preparing = offThread(std::move(prepare));
    const PageOutcome page = co_await preparing;
    pulled += page.applied;
    if (!page.opened.empty()) pulled += engine.applyOpened(page.opened);
    // A server that asks for the same page again would keep the run going forever.
    if (page.more && (!page.cursor || *page.cursor == cursor))
      throw FormatError(QStringLiteral("Sunucu değişiklik imlecini ilerletmedi."));
    if (page.cursor) cursor = *page.cursor;
    more = page.more;
  }

  metadata.finishRun(credentials.vaultId, cursor, runTime);
  co_return SyncResult::done(pushed, pulled);
}

}  // namespace plivan
