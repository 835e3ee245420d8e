/*
 * Checks for a newer release. checkForUpdate first decides whether an automatic check is due,
 * using the auto-check flag, the snooze time and the last-check time in the key store. It then
 * fetches the manifest and its signature, trying the primary endpoint and then the fallback. The
 * signature is verified with the environment's publisher key, and only then is the manifest parsed
 * and its "kod" compared with the running build. The chosen package is published through
 * availableUpdate, and progress through checkStatus and statusMessage, each emitting its signal
 * only on change. Key-store failures never abort a check; each read falls back to a default.
 */
#include "core/update/update_service.h"

#include "base/program_instance.h"
#include "core/update/update_environment.h"
#include "core/update/update_network.h"

#include <QLoggingCategory>
#include <QSysInfo>

#include <exception>

namespace plivan {

Q_LOGGING_CATEGORY(lcUpdateService, "plivan.update.service")

namespace {

// Keys of the three values this service keeps in the key store; the two times are written with
// localTimestamp and read back with parseLocalTimestamp.
const QString kAutoCheckKey = QStringLiteral("update_auto_check_enabled");
const QString kLastCheckKey = QStringLiteral("update_last_check_time");
const QString kSnoozeKey = QStringLiteral("update_snooze_until");
constexpr qint64 kDaySeconds = 86400;

// Maps Qt's CPU architecture names to Android ABI names so they can match the manifest's Android
// entries; any other name, such as "x86_64", passes through unchanged.
QString platformAbi() {
  const QString cpu = QSysInfo::currentCpuArchitecture();
  if (cpu == QLatin1String("arm64")) return QStringLiteral("arm64-v8a");
  if (cpu == QLatin1String("arm")) return QStringLiteral("armeabi-v7a");
  if (cpu == QLatin1String("i386")) return QStringLiteral("x86");
  return cpu;
}

}  // namespace

// The two bodies of one successful fetch: the raw manifest bytes, which are exactly what the
// signature covers, and the signature text.
struct UpdateService::FetchedManifest {
  QByteArray manifest;
  QString signature;
};

UpdateService& UpdateService::instance() {
  return ProgramInstance<UpdateService>::get();
}

UpdateService::UpdateService(const Clock& clock, std::unique_ptr<UpdateKeyStore> keyStore, QObject* parent)
    : QObject(parent), clock_(clock), keyStore_(std::move(keyStore)) {}

// Example: 12045 is at least 1000, so 12045 % 1000 gives 45; 1000 gives 0; 999 stays 999.
qint64 UpdateService::normalizedBuildCode(qint64 build) {
  return build >= 1000 ? build % 1000 : build;
}

// If there is no platform query or it yields nothing, the defaults "1.0.0" and 1 stay and
// initialized_ stays false, so the next call tries again; a build number that is not a positive
// integer keeps the previous currentBuild_ but still marks the service initialized.
QCoro::Task<void> UpdateService::initialize() {
  if (initialized_) co_return;
  const auto& query = UpdateEnvironment::current().platformVersion;
  const std::optional<PlatformVersion> platform = query ? query() : std::nullopt;
  if (!platform) co_return;
  if (!platform->version.isEmpty()) currentVersion_ = platform->version;
  bool ok = false;
  const qint64 build = platform->buildNumber.trimmed().toLongLong(&ok, 10);
  if (ok && build > 0) currentBuild_ = normalizedBuildCode(build);
  initialized_ = true;
}

std::optional<ArtifactInfo> UpdateService::chooseArtifact(const SurumManifest& manifest,
                                                          UpdatePlatform platform, const QString& abi) {
  switch (platform) {
    case UpdatePlatform::windows:
      return manifest.windows;
    case UpdatePlatform::android:
      // The exact ABI is tried first, then "arm64-v8a". For example, abi "x86" with entries
      // arm64-v8a and armeabi-v7a picks arm64-v8a, while a manifest with only armeabi-v7a falls
      // through to that first entry.
      for (const QString& wanted : {abi, QStringLiteral("arm64-v8a")}) {
        for (const auto& [name, artifact] : manifest.android) {
          if (name == wanted) return artifact;
        }
      }
      if (!manifest.android.empty()) return manifest.android.front().second;
      return std::nullopt;
    case UpdatePlatform::linuxDesktop:
      // A Linux entry without an address counts as no package at all.
      if (manifest.linuxArtifact.url.isEmpty()) return std::nullopt;
      return manifest.linuxArtifact;
    case UpdatePlatform::otherDesktop:
      return std::nullopt;
  }
  return std::nullopt;
}

// True means skip: auto-check off, snoozed, or the last check less than a day ago (last check 23
// hours back gives age 82800 < 86400). A missing or unparsable time, a time in the future
// (negative age) or a read failure lets the check run.
QCoro::Task<bool> UpdateService::shouldSkipAutomaticCheck() {
  if (!co_await isAutoCheckEnabled()) co_return true;
  if (co_await isSnoozed()) co_return true;
  try {
    const auto stored = co_await keyStore_->readKey(kLastCheckKey);
    const auto last = stored ? parseLocalTimestamp(*stored) : std::nullopt;
    if (!last) co_return false;
    const qint64 age = last->secsTo(clock_.currentDateTime());
    co_return age >= 0 && age < kDaySeconds;
  } catch (const std::exception&) {
    co_return false;
  }
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdate(bool force) {
  // force bypasses only the auto-check, snooze and once-a-day rules; the key and signature checks
  // below always apply.
  if (!force && co_await shouldSkipAutomaticCheck()) co_return std::nullopt;
  // Without a usable publisher key any manifest could pass for signed: updates stay off.
  if (!UpdateVerifier().hasUsableKey()) {
    qCWarning(lcUpdateService) << "no usable publisher key in this build; updates are off";
    setStatus(UpdateCheckStatus::error,
              QStringLiteral("Güncellemeler kapalı: bu derlemede geçerli bir yayıncı anahtarı yok."));
    co_return std::nullopt;
  }
  setStatus(UpdateCheckStatus::checking, QStringLiteral("Güncellemeler denetleniyor..."));

  // fetchManifest fills these in: the status of the last endpoint that answered without both being
  // 200, and whether any endpoint answered both requests. The error message can then tell an HTTP
  // failure, with its code, from no answer at all.
  int lastStatus = 0;
  bool anyAnswered = false;
  const auto fetched = co_await fetchManifest(lastStatus, anyAnswered);
  if (!fetched) {
    setStatus(UpdateCheckStatus::error, anyAnswered
                                            ? QStringLiteral("Sunucuya ulaşılamadı (%1)").arg(lastStatus)
                                            : QStringLiteral("Güncelleme sunucusuna ulaşılamadı."));
    co_return std::nullopt;
  }
  // Verification runs on the exact bytes received and before any parsing, so a manifest whose
  // signature fails is never interpreted.
  if (!UpdateVerifier().verifyManifestSignature(fetched->manifest, fetched->signature)) {
    qCWarning(lcUpdateService) << "manifest signature did not verify";
    setStatus(UpdateCheckStatus::error, QStringLiteral("Güvenlik hatası: Sürüm imzası doğrulanamadı!"));
    co_return std::nullopt;
  }
  co_return co_await acceptVerifiedManifest(fetched->manifest);
}

QCoro::Task<std::optional<UpdateService::FetchedManifest>> UpdateService::fetchManifest(int& lastStatus,
                                                                                        bool& anyAnswered) {
  const auto& environment = UpdateEnvironment::current();
  // Endpoints are tried in order; the first that answers 200 to both requests wins and the
  // fallback is not contacted.
  for (const QString& endpoint : {environment.primaryEndpoint, environment.fallbackEndpoint}) {
    if (endpoint.trimmed().isEmpty()) continue;  // a workshop's own server has no fallback
    const QString address = endpoint + QStringLiteral("/indir/surum.json");
    // Both requests are under way before either is awaited.
    auto manifestFetch = fetchUpdateFile(QUrl(address));
    auto signatureFetch = fetchUpdateFile(QUrl(address + QStringLiteral(".sig")));
    const auto manifest = co_await std::move(manifestFetch);
    const auto signature = co_await std::move(signatureFetch);
    if (!manifest || !signature) {
      qCInfo(lcUpdateService) << "no answer from" << address;
      continue;
    }
    anyAnswered = true;
    // When only the signature request fails, lastStatus records the manifest's status, which can
    // itself be 200.
    if (manifest->status == 200 && signature->status == 200) {
      co_return FetchedManifest{manifest->body, signature->text()};
    }
    lastStatus = manifest->status;
  }
  co_return std::nullopt;
}

// Parse errors and key-store write errors both land in the catch and end as the generic error
// status. The last-check time is written only after a signed manifest parsed, so failed fetches
// never postpone the next automatic check.
QCoro::Task<std::optional<UpdateInfo>> UpdateService::acceptVerifiedManifest(const QByteArray& bytes) {
  try {
    const SurumManifest manifest = SurumManifest::fromBytes(bytes);
    co_await keyStore_->writeKey(kLastCheckKey, localTimestamp(clock_.currentDateTime()));
    // Makes sure currentBuild_ comes from the platform, when it can, before the comparison.
    co_await initialize();
    // Equal codes count as up to date, and a manifest with a lower code is never offered.
    if (currentBuild_ >= manifest.kod) {
      setStatus(UpdateCheckStatus::upToDate, QStringLiteral("Uygulama güncel (v%1)").arg(currentVersion_));
      setAvailableUpdate(std::nullopt);
      co_return std::nullopt;
    }
    const auto info = chooseUpdate(manifest);
    // chooseUpdate has already set an error status whenever it returns nothing.
    if (!info) co_return std::nullopt;
    setAvailableUpdate(info);
    setStatus(UpdateCheckStatus::updateAvailable, QStringLiteral("Yeni sürüm v%1 hazır").arg(manifest.surum));
    co_return info;
  } catch (const std::exception& e) {
    qCWarning(lcUpdateService) << "update check failed:" << e.what();
  }
  setStatus(UpdateCheckStatus::error, QStringLiteral("Güncelleme denetlenemedi"));
  co_return std::nullopt;
}

std::optional<UpdateInfo> UpdateService::chooseUpdate(const SurumManifest& manifest) {
  const UpdatePlatform platform = UpdateEnvironment::current().platform;
  const auto artifact = chooseArtifact(manifest, platform, platformAbi());
  // Announce-only platforms still get an UpdateInfo even without a package; an address outside the
  // allow-list is blanked rather than rejecting the release.
  if (!installsInsideProgram(platform)) {
    // Only announced: an address is shown when it is one the program would download from itself.
    ArtifactInfo shown = artifact.value_or(ArtifactInfo{});
    if (!shown.url.isEmpty() && !UpdateVerifier::isOfficialUpdateUrl(shown.url)) {
      qCWarning(lcUpdateService) << "package address outside the allow-list left out:" << shown.url;
      shown = {};
    }
    return UpdateInfo{manifest, shown, UpdateDelivery::announce};
  }
  // Platforms that install need a package with an allow-listed address, otherwise the check ends
  // as an error with nothing offered.
  if (!artifact || artifact->url.isEmpty()) {
    setStatus(UpdateCheckStatus::error, QStringLiteral("Bu platform için indirme paketi bulunamadı."));
    return std::nullopt;
  }
  if (!UpdateVerifier::isOfficialUpdateUrl(artifact->url)) {
    setStatus(UpdateCheckStatus::error, QStringLiteral("Güvenlik hatası: Geçersiz indirme adresi."));
    return std::nullopt;
  }
  return UpdateInfo{manifest, *artifact, UpdateDelivery::install};
}

QCoro::Task<bool> UpdateService::isAutoCheckEnabled() {
  try {
    const auto value = co_await keyStore_->readKey(kAutoCheckKey);
    // An absent value means enabled; any stored value other than "1" or "true" means disabled; a
    // read failure counts as enabled.
    co_return !value || *value == QLatin1String("1") || *value == QLatin1String("true");
  } catch (const std::exception&) {
    co_return true;
  }
}

// A failed write is swallowed, so the stored setting may stay as it was.
QCoro::Task<void> UpdateService::setAutoCheckEnabled(bool enabled) {
  try {
    co_await keyStore_->writeKey(kAutoCheckKey, enabled ? QStringLiteral("1") : QStringLiteral("0"));
  } catch (const std::exception&) {
  }
}

QCoro::Task<bool> UpdateService::isSnoozed() {
  try {
    const auto value = co_await keyStore_->readKey(kSnoozeKey);
    const auto until = value ? parseLocalTimestamp(*value) : std::nullopt;
    // Snoozed only strictly before the stored time; a missing, unparsable or unreadable value
    // means not snoozed.
    co_return until&& clock_.currentDateTime() < *until;
  } catch (const std::exception&) {
    co_return false;
  }
}

// Snoozes for one day from now and clears the offered update even when the write failed.
QCoro::Task<void> UpdateService::snoozeUpdate() {
  try {
    co_await keyStore_->writeKey(kSnoozeKey, localTimestamp(clock_.currentDateTime().addSecs(kDaySeconds)));
  } catch (const std::exception&) {
  }
  setAvailableUpdate(std::nullopt);
}

void UpdateService::setAvailableUpdate(std::optional<UpdateInfo> update) {
  // Relies on UpdateInfo equality, so setting the same update again emits nothing.
  if (availableUpdate_ == update) return;
  availableUpdate_ = std::move(update);
  emit availableUpdateChanged();
}

// Status and message are compared and signalled separately, so repeating a status with a new
// message emits only statusMessageChanged.
void UpdateService::setStatus(UpdateCheckStatus status, const QString& message) {
  if (checkStatus_ != status) {
    checkStatus_ = status;
    emit checkStatusChanged();
  }
  if (statusMessage_ != message) {
    statusMessage_ = message;
    emit statusMessageChanged();
  }
}

}  // namespace plivan
