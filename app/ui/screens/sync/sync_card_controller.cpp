/*
 * Turns the sync client service's outcomes into a status, a status text and notices for the card.
 * show() builds the service once, from the address field or the default address, and reads whether
 * a key is stored. The later actions check that pictures are not frozen, that a service exists and
 * that nothing else is running, then await a local copy of the service. After each await they
 * return at once if the controller is gone. setStatus is where status and text change together and
 * changed() is emitted, and the notifier's listener rereads whether a key is stored.
 */
#include "ui/screens/sync/sync_card_controller.h"

#include "base/errors.h"
#include "base/time/clock.h"
#include "core/sync/sync_client_service.h"
#include "core/sync/sync_update_notifier.h"

#include <QUrl>

#include <exception>
#include <utility>

namespace plivan {

namespace {

// Pads to at least two decimal digits with a leading zero, so 7 gives "07" and 12 gives "12"; a
// longer number such as 123 is not cut.
QString twoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// dd.MM.yyyy HH:mm
QString shortDateTime(const LocalDateTime& time) {
  // Day 5, month 3, hour 9 and minute 4 give "05.03.", then the year number unpadded, then "
  // 09:04".
  return twoDigits(time.day()) + QLatin1Char('.') + twoDigits(time.month()) + QLatin1Char('.') +
         QString::number(time.year()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':') +
         twoDigits(time.minute());
}

// The exception text is read as UTF-8.
QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

SyncServerAccess SyncServerAccess::ofProgram() {
  return of(ServiceEndpoints::current());
}

SyncServerAccess SyncServerAccess::of(const ServiceEndpoints& endpoints) {
  // The fields are filled in declaration order: the primary endpoint as default address, the
  // endpoints' policy, a null client and the own-server flag.
  return {endpoints.primary, endpoints.policy(), nullptr, endpoints.ownServer};
}

SyncCardController::SyncCardController(SqliteDatabase& database, const Clock& clock,
                                       SecureKeyStorage keyStore, SyncUpdateNotifier& notifier,
                                       SyncServerAccess access, QObject* parent)
    : QObject(parent),
      database_(database),
      clock_(clock),
      keyStore_(keyStore),
      notifier_(notifier),
      access_(std::move(access)) {
  // The account card stores or removes the key on login and logout; it says so through the
  // notifier, and the card then shows sync as on or off without starting a run.
  notifier_.addListener(this, [this] { recheckConfigured(); });
}

SyncCardController::~SyncCardController() = default;

// While syncing, the fixed text wins over statusText_; otherwise "(Son: …)" is added only once a
// run of this controller has set lastRun_.
QString SyncCardController::statusLine() const {
  if (status_ == SyncStatusType::syncing) return QStringLiteral("Eşitleniyor...");
  if (!lastRun_) return statusText_;
  return statusText_ + QStringLiteral(" (Son: ") + shortDateTime(*lastRun_) + QLatin1Char(')');
}

std::shared_ptr<SyncClientService> SyncCardController::makeService(const QString& address) const {
  // Each call takes a fresh id from the clock, so the service built at first show and each one
  // built for a new address get different ids.
  const QString deviceId = QStringLiteral("device_") + QString::number(clock_.epochMilliseconds());
  // A null pointer is passed when the QPointer is null or its manager was destroyed.
  return std::make_shared<SyncClientService>(database_, clock_, deviceId, keyStore_, address, access_.policy,
                                             access_.client.data());
}

// Both fields are set before changed() is emitted, so a listener never reads a new status with an
// old text.
void SyncCardController::setStatus(SyncStatusType status, const QString& text) {
  status_ = status;
  statusText_ = text;
  emit changed();
}

QCoro::Task<void> SyncCardController::show(QString addressField) {
  // settingUp_ stops a second show() from building a second service while the first is still
  // awaiting isSyncConfigured().
  if (frozen_ || settingUp_ || isWorking()) co_return;
  // Once the controller is destroyed during an await, self becomes null and the coroutine must not
  // touch any member.
  const QPointer<SyncCardController> self(this);
  if (!loaded_) {
    settingUp_ = true;
    const QString trimmed = addressField.trimmed();
    // A field holding only spaces counts as empty and takes the default address.
    const QString address = trimmed.isEmpty() ? access_.defaultAddress : trimmed;
    try {
      service_ = makeService(address);
      // The address kept is the service's base URL, not the raw field text; setServerAddress
      // compares against it.
      address_ = service_->baseUrl();
    } catch (const std::exception& error) {
      // Only a build whose default address lies outside its own allow-list gets here.
      settingUp_ = false;
      // loaded_ is set even here, so later calls go to recheckConfigured, which returns at once
      // because service_ stays null, and the error text stays shown.
      loaded_ = true;
      setStatus(SyncStatusType::error, errorText(error));
      co_return;
    }
    // The local copy keeps this service alive across the await even if setServerAddress replaces
    // service_ meanwhile.
    const auto service = service_;
    const bool configured = co_await service->isSyncConfigured();
    if (!self) co_return;
    settingUp_ = false;
    loaded_ = true;
    enabled_ = configured;
    if (enabled_) {
      setStatus(SyncStatusType::connected, QStringLiteral("Bağlı"));
    } else {
      // With no key the status stays idle with its old text, so only changed() is emitted for the
      // card to redraw with loaded_ now true.
      emit changed();
    }
  } else {
    // A later show rereads the key, since login or logout may have stored or removed it while the
    // card was hidden.
    co_await recheckConfigured();
    if (!self) co_return;
  }
  if (enabled_) co_await run(true);
}

QCoro::Task<void> SyncCardController::recheckConfigured() {
  // Does nothing before the first show has loaded, when no service could be built, or while an
  // action runs.
  if (frozen_ || !loaded_ || !service_ || isWorking()) co_return;
  const QPointer<SyncCardController> self(this);
  const auto service = service_;
  const bool configured = co_await service->isSyncConfigured();
  // isWorking is checked again because an action may have started during the await; an unchanged
  // answer leaves an offline or error text in place.
  if (!self || configured == enabled_ || isWorking()) co_return;
  enabled_ = configured;
  if (enabled_) {
    setStatus(SyncStatusType::connected, QStringLiteral("Bağlı"));
  } else {
    setStatus(SyncStatusType::idle, QStringLiteral("Eşitleme kapalı"));
  }
}

QCoro::Task<void> SyncCardController::run(bool silent) {
  // A run needs sync switched on; the syncing status set below makes isWorking true and blocks
  // every other action until one of the outcomes replaces it.
  if (frozen_ || !enabled_ || !service_ || isWorking()) co_return;
  const QPointer<SyncCardController> self(this);
  const auto service = service_;
  setStatus(SyncStatusType::syncing, QStringLiteral("Eşitleniyor..."));
  const SyncResult result = co_await service->sync();
  if (!self) co_return;
  // The time is stored for every outcome, so "(Son: …)" also follows an offline or failed run.
  lastRun_ = clock_.now();
  if (result.success) {
    setStatus(SyncStatusType::connected, QStringLiteral("Bağlı (Son işlem: %1 yüklendi, %2 alındı)")
                                             .arg(result.pushedCount)
                                             .arg(result.pulledCount));
    // Other listeners hear of new data only when something was pulled; this controller's own
    // listener then rechecks the key, which is not blocked because the status already left
    // syncing.
    if (result.pulledCount > 0) notifier_.notify();
    // self is checked again after notify(), which calls out to other listeners.
    if (self && !silent) emit notice(NoticeKind::success, QStringLiteral("Eşitleme başarıyla tamamlandı."));
  } else if (result.offline) {
    setStatus(SyncStatusType::offline, QStringLiteral("Çevrimdışı mod (İnternet bağlantısı bekleniyor)"));
    if (!silent)
      emit notice(NoticeKind::warning,
                  QStringLiteral("İnternet bağlantısı kurulamadı. Veriler yerelde saklanıyor."));
  } else {
    // A missing or empty message falls back to the generic error text.
    const QString message = result.errorMessage.value_or(QString());
    const QString text = message.isEmpty() ? QStringLiteral("Eşitleme sırasında hata oluştu.") : message;
    setStatus(SyncStatusType::error, text);
    if (!silent) emit notice(NoticeKind::error, text);
  }
}

QCoro::Task<void> SyncCardController::switchOn() {
  if (frozen_ || !service_ || isWorking() || enabled_) co_return;
  const QPointer<SyncCardController> self(this);
  const auto service = service_;
  // The text stays as it was; only the status turns to syncing, which shows "Eşitleniyor..." and
  // blocks other actions.
  setStatus(SyncStatusType::syncing, statusText_);
  try {
    // Failure arrives as an exception; its text goes both to the status row and to an error
    // notice.
    co_await service->createNewVault();
  } catch (const std::exception& error) {
    if (!self) co_return;
    setStatus(SyncStatusType::error, errorText(error));
    emit notice(NoticeKind::error, errorText(error));
    co_return;
  }
  if (!self) co_return;
  enabled_ = true;
  setStatus(SyncStatusType::connected, QStringLiteral("Bağlı"));
  // The first run is not silent, so the user sees its outcome as a notice.
  co_await run(false);
}

QCoro::Task<void> SyncCardController::switchOff() {
  if (frozen_ || !service_ || isWorking()) co_return;
  const QPointer<SyncCardController> self(this);
  const auto service = service_;
  co_await service->disconnect();
  if (!self) co_return;
  enabled_ = false;
  setStatus(SyncStatusType::idle, QStringLiteral("Eşitleme kapalı"));
  emit notice(NoticeKind::success, QStringLiteral("Eşitleme kapatıldı. Yerel verileriniz korundu."));
}

// Only the frozen flag is checked; a stored key of nothing but spaces counts as no key.
QCoro::Task<std::optional<QString>> SyncCardController::storedKey() {
  if (frozen_) co_return std::nullopt;
  std::optional<QString> key = co_await keyStore_.readKey(SyncClientService::kMasterKeyName);
  if (key && key->trimmed().isEmpty()) key.reset();
  co_return key;
}

QCoro::Task<void> SyncCardController::connectWithKey(QString keyText) {
  if (frozen_ || !service_ || isWorking()) co_return;
  const QPointer<SyncCardController> self(this);
  const auto service = service_;
  setStatus(SyncStatusType::syncing, statusText_);
  bool connected = false;
  try {
    // The text is trimmed here too, so a caller that passes untrimmed text still sends the trimmed
    // key.
    co_await service->connectWithKey(keyText.trimmed());
    connected = true;
  } catch (const std::exception&) {
    // The reason (length, alphabet) says nothing more to the user than the fixed text below.
  }
  if (!self) co_return;
  if (!connected) {
    // Every exception from connecting leads to the same fixed messages.
    setStatus(SyncStatusType::error, QStringLiteral("Geçersiz eşitleme anahtarı."));
    emit notice(NoticeKind::error, QStringLiteral("Geçersiz anahtar. Lütfen anahtarı kontrol edin."));
    co_return;
  }
  enabled_ = true;
  setStatus(SyncStatusType::connected, QStringLiteral("Bağlandı"));
  co_await run(false);
}

QCoro::Task<void> SyncCardController::deleteVault() {
  if (frozen_ || !service_ || isWorking()) co_return;
  const QPointer<SyncCardController> self(this);
  const auto service = service_;
  setStatus(SyncStatusType::syncing, QStringLiteral("Sunucudan siliniyor..."));
  // Failure arrives as a false result, not as an exception.
  const bool deleted = co_await service->deleteVaultOnServer();
  if (!self) co_return;
  if (deleted) {
    // Sync is switched off only when the server confirmed the deletion; on failure enabled_ keeps
    // its value.
    enabled_ = false;
    setStatus(SyncStatusType::idle, QStringLiteral("Sunucu verisi silindi ve eşitleme kapatıldı."));
    emit notice(NoticeKind::success, QStringLiteral("Sunucudaki verileriniz kalıcı olarak silindi."));
  } else {
    setStatus(SyncStatusType::error, QStringLiteral("Sunucu verisi silinemedi."));
    emit notice(NoticeKind::error, QStringLiteral("Sunucu verisi silinirken bir hata oluştu."));
  }
}

bool SyncCardController::setServerAddress(const QString& text) {
  // Before the first show there is no service to replace, so the address is refused.
  if (frozen_ || !loaded_) return false;
  const QString trimmed = text.trimmed();
  std::shared_ptr<SyncClientService> replacement;
  try {
    // The replacement is built first, so a refused address leaves the current service and address
    // untouched.
    replacement = makeService(trimmed.isEmpty() ? access_.defaultAddress : trimmed);
  } catch (const std::exception& error) {
    emit notice(NoticeKind::error, errorText(error));
    return false;
  }
  // The same base URL keeps the current service and its device id and emits nothing.
  if (replacement->baseUrl() == address_) return true;
  // A run under way keeps the service it started with.
  service_ = std::move(replacement);
  address_ = service_->baseUrl();
  emit changed();
  return true;
}

// Sets the fields directly without any service, so it works in frozen mode.
void SyncCardController::presentForPicture(bool enabled, SyncStatusType status, const QString& text,
                                           std::optional<LocalDateTime> lastRun) {
  loaded_ = true;
  enabled_ = enabled;
  lastRun_ = std::move(lastRun);
  if (address_.isEmpty()) address_ = access_.defaultAddress;
  setStatus(status, text);
}

}  // namespace plivan
