/*
 * Watches one folder for slicer output and offers each new or changed file once it has stopped
 * growing. startWatching records the current files' size and modification time as already known.
 * After that, folder events and a poll every kPollIntervalMs call scanForChanges, which schedules
 * a debounced check for each path whose signature differs. A check restarts its path's single-shot
 * timer until the file has a nonzero size, shows the same size on two checks in a row and opens
 * for reading. It then publishes the file unless the signature matches the known one. The
 * configuration lives in config_ and a JSON file, and its debounce delay applies to every check.
 */
#include "core/slicer_watch/slicer_watcher_service.h"

#include "base/errors.h"
#include "base/program_instance.h"
#include "base/time/system_clock.h"
#include "core/file_import/import_format_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcSlicerWatch, "plivan.slicer_watch")

namespace plivan {

namespace {

const QString kConfigFileName = QStringLiteral("plivan_slicer_watch.json");

QString folderName(const QString& path) {
  return QFileInfo(path).fileName();
}

}  // namespace

SlicerWatcherService& SlicerWatcherService::instance() {
  return ProgramInstance<SlicerWatcherService>::get();
}

SlicerWatcherService::SlicerWatcherService(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), pollTimer_(clock.createTimer(this)) {
  pollTimer_->setInterval(kPollIntervalMs);
  connect(pollTimer_, &ClockTimer::timeout, this, &SlicerWatcherService::poll);
}

SlicerWatcherService::~SlicerWatcherService() = default;

QString SlicerWatcherService::configFilePath() {
  QString folder = qEnvironmentVariable("APPDATA");
  if (folder.isEmpty()) {
    // A fresh temporary folder per start would forget the user's choice at every start.
    folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Plivan");
  }
  return QDir(folder).filePath(kConfigFileName);
}

int SlicerWatcherService::effectiveDebounceMs(qint64 configured) {
  // Example: 0 becomes 10 ms and 60000 becomes 10000 ms; after clamping, the int cast cannot
  // overflow.
  return static_cast<int>(std::clamp<qint64>(configured, 10, 10000));
}

bool SlicerWatcherService::isSupportedFile(const QString& path) {
  const QString lower = path.toLower();
  const QString name = folderName(lower);
  // Names starting with a dot or tilde and the temporary or partial-download endings are turned
  // away before the format registry decides on the lowercased path.
  if (name.startsWith(u'.') || name.startsWith(u'~')) return false;
  for (const char* ending : {".tmp", ".crdownload", ".part"}) {
    if (lower.endsWith(QLatin1String(ending))) return false;
  }
  return ImportFormatRegistry::isSlicerOutput(lower);
}

void SlicerWatcherService::initialize() {
  const SlicerWatcherConfig config = loadConfig();
  // An empty folder string counts as no folder, so a stored empty path does not start a watch.
  if (config.isEnabled && config.watchedDirectoryPath && !config.watchedDirectoryPath->isEmpty()) {
    startWatching(*config.watchedDirectoryPath);
  }
}

SlicerWatcherConfig SlicerWatcherService::loadConfig() {
  QFile file(configFilePath());
  // With no file, the config already in memory is returned unchanged, which is the defaults on
  // first use.
  if (!file.exists()) return config_;
  try {
    if (!file.open(QIODevice::ReadOnly)) throw FormatError(file.errorString());
    config_ = SlicerWatcherConfig::fromJson(file.readAll());
  } catch (const std::exception& error) {
    qCWarning(lcSlicerWatch) << "configuration unreadable, defaults used:" << error.what();
    // An unreadable or damaged file resets config_ to defaults instead of keeping the previous
    // value.
    config_ = SlicerWatcherConfig{};
  }
  return config_;
}

void SlicerWatcherService::saveConfig(const SlicerWatcherConfig& config) {
  config_ = config;
  const QString path = configFilePath();
  // The folder is created first because QSaveFile only replaces the target on commit, and a failed
  // write leaves the old file in place.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(config.toJson()) < 0 || !file.commit()) {
    qCWarning(lcSlicerWatch) << "configuration not written:" << file.errorString();
  }
}

bool SlicerWatcherService::startWatching(const QString& folder) {
  // Stopping first discards the timers and pending sizes of any earlier folder; folder_ is set
  // even when the new folder is missing, so the status refers to it.
  stopWatching();
  folder_ = folder;
  const QFileInfo folderInfo(folder);
  if (!folderInfo.exists() || !folderInfo.isDir()) {
    setStatus(SlicerWatcherStatus::directoryNotFound);
    setLastError(QStringLiteral("Belirtilen dilimleyici klasörü bulunamadı: ") + folder);
    return false;
  }
  // Files already present are recorded as known, so only files that appear or change later are
  // offered.
  knownSignatures_.clear();
  const QDir dir(folder);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
    if (isSupportedFile(entry.filePath())) {
      knownSignatures_.insert(entry.filePath(), {entry.size(), entry.lastModified().toMSecsSinceEpoch()});
    }
  }
  events_ = std::make_unique<QFileSystemWatcher>();
  // On failure the watcher is dropped and no poll runs, so nothing is checked for this folder.
  if (!events_->addPath(folder)) {
    events_.reset();
    setStatus(SlicerWatcherStatus::error);
    setLastError(QStringLiteral("İzleme başlatılamadı: ") +
                 QStringLiteral("klasör değişiklik bildirimleri alınamıyor"));
    return false;
  }
  connect(events_.get(), &QFileSystemWatcher::directoryChanged, this,
          &SlicerWatcherService::onDirectoryEvent);
  connect(events_.get(), &QFileSystemWatcher::fileChanged, this, &SlicerWatcherService::onFileEvent);
  pollTimer_->start();
  setStatus(SlicerWatcherStatus::watching);
  setLastError(std::nullopt);
  qCInfo(lcSlicerWatch) << "watching" << folder;
  return true;
}

void SlicerWatcherService::stopWatching() {
  events_.reset();
  pollTimer_->stop();
  // Timers are released with deleteLater so one whose timeout is still being handled is not
  // destroyed underneath it.
  for (ClockTimer* timer : std::as_const(debounceTimers_)) {
    timer->stop();
    timer->deleteLater();
  }
  debounceTimers_.clear();
  pendingSizes_.clear();
  setStatus(SlicerWatcherStatus::idle);
}

void SlicerWatcherService::dismissDetectedFile() {
  if (!detectedFile_) return;
  detectedFile_.reset();
  emit detectedFileChanged();
}

void SlicerWatcherService::setStatus(SlicerWatcherStatus status) {
  // Signals only on a real change, so repeated identical states do not re-emit.
  if (status_ == status) return;
  status_ = status;
  emit statusChanged(status);
}

void SlicerWatcherService::setLastError(std::optional<QString> error) {
  if (lastError_ == error) return;
  lastError_ = std::move(error);
  emit lastErrorChanged();
}

void SlicerWatcherService::publish(SlicerDetectedFile file) {
  qCInfo(lcSlicerWatch) << "offering" << file.fileName << (file.isError ? "(refused)" : "");
  // A new offer replaces any earlier one not yet dismissed.
  detectedFile_ = std::move(file);
  emit detectedFileChanged();
}

void SlicerWatcherService::onDirectoryEvent() {
  if (status_ == SlicerWatcherStatus::watching) scanForChanges();
}

void SlicerWatcherService::onFileEvent(const QString& path) {
  if (status_ == SlicerWatcherStatus::watching && isSupportedFile(path)) scheduleCheck(path);
}

void SlicerWatcherService::poll() {
  // When the folder has vanished, the poll timer stops and watching resumes only through a new
  // startWatching.
  if (status_ != SlicerWatcherStatus::watching) return;
  if (!QFileInfo(folder_).isDir()) {
    setStatus(SlicerWatcherStatus::directoryNotFound);
    setLastError(QStringLiteral("İzlenen klasör silindi veya erişilemez hale geldi."));
    pollTimer_->stop();
    return;
  }
  scanForChanges();
}

// A path whose check is already scheduled is left alone: its own checks follow it until it is
// quiet, and pushing its timer back on every pass would starve delays longer than the poll.
void SlicerWatcherService::scanForChanges() {
  const QDir dir(folder_);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
    const QString path = entry.filePath();
    if (!isSupportedFile(path) || debounceTimers_.contains(path)) continue;
    const Signature current{entry.size(), entry.lastModified().toMSecsSinceEpoch()};
    const auto known = knownSignatures_.constFind(path);
    if (known == knownSignatures_.cend() || !(*known == current)) scheduleCheck(path);
  }
}

void SlicerWatcherService::scheduleCheck(const QString& path) {
  ClockTimer* timer = debounceTimers_.value(path);
  if (timer == nullptr) {
    // One single-shot timer per path, reused by later calls, so each call pushes the check back by
    // the full debounce delay.
    timer = clock_.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, this, [this, path] { check(path); });
    debounceTimers_.insert(path, timer);
    // Writes to a file do not show up as folder events; watch the file while it is checked.
    if (events_ && !events_->files().contains(path)) events_->addPath(path);
  }
  // Example: with debounceMs 1000, calls at 0 ms and 400 ms lead to a single check at 1400 ms.
  timer->start(effectiveDebounceMs(config_.debounceMs));
}

void SlicerWatcherService::forget(const QString& path) {
  // take removes the timer from the map, so scanForChanges may schedule this path again.
  if (ClockTimer* timer = debounceTimers_.take(path)) {
    timer->stop();
    timer->deleteLater();
  }
  pendingSizes_.remove(path);
  // The file watch added in scheduleCheck is dropped along with the timer and the pending size.
  if (events_ && events_->files().contains(path)) events_->removePath(path);
}

void SlicerWatcherService::check(const QString& path) {
  // A timer firing after the status left watching does nothing.
  if (status_ != SlicerWatcherStatus::watching) return;
  if (!QFileInfo::exists(path)) {
    // A file deleted before its check is dropped without an offer; its known signature, if any,
    // stays.
    forget(path);
    return;
  }
  try {
    checkExistingFile(path);
  } catch (const std::exception& error) {
    const QString message = QStringLiteral("Dosya okunamadı veya bozuk: ") + folderName(path);
    qCWarning(lcSlicerWatch) << message << error.what();
    setLastError(message);
    // A read failure is still published, marked as an error with size 0, so the refusal reaches
    // the user.
    publish({path, folderName(path), 0, message, true});
  }
}

void SlicerWatcherService::checkExistingFile(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const Signature signature{info.size(), info.lastModified().toMSecsSinceEpoch()};
  // An empty file is checked again after another delay without recording a pending size, so it
  // does not count toward stability.
  if (signature.size == 0) {
    scheduleCheck(path);
    return;
  }
  // Recording an oversized file as known means it is refused once, not on every poll, until its
  // size or time changes.
  if (signature.size > kSizeLimitBytes) {
    const QString message = QStringLiteral("Dosya çok büyük (>150 MB), atlandı: ") + name;
    setLastError(message);
    knownSignatures_.insert(path, signature);
    forget(path);
    publish({path, name, signature.size, message, true});
    return;
  }
  const auto pending = pendingSizes_.constFind(path);
  // Example: sizes 2 MB then 3 MB then 3 MB reschedule twice and go on at the third check, because
  // only equal sizes on two checks in a row pass.
  if (pending == pendingSizes_.cend() || *pending != signature.size) {
    pendingSizes_.insert(path, signature.size);
    scheduleCheck(path);
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {  // still held by the slicer
    scheduleCheck(path);
    return;
  }
  file.close();
  const auto known = knownSignatures_.constFind(path);
  // A file whose size and time match the known signature is not offered again, even after it
  // raised an event.
  if (known != knownSignatures_.cend() && *known == signature) {
    forget(path);
    return;
  }
  // The signature is stored before publishing so the next scan sees the file as known.
  knownSignatures_.insert(path, signature);
  forget(path);
  publish({path, name, signature.size, std::nullopt, false});
}

}  // namespace plivan
