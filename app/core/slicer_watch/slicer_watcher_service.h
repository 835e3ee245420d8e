#pragma once

#include "base/time/clock.h"
#include "core/slicer_watch/slicer_detected_file.h"
#include "core/slicer_watch/slicer_watcher_config.h"
#include "core/slicer_watch/slicer_watcher_status.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace plivan {

// Watches the slicer's output folder and offers each new or changed slicer file once it has
// been completely written: its size must stay the same over two checks after a quiet debounce
// delay, and it must open for reading.
class SlicerWatcherService : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kSizeLimitBytes = 157286400;  // 150 MiB
  static constexpr int kPollIntervalMs = 3000;

  // The program's folder watch, once start-up has built it.
  static SlicerWatcherService& instance();
  // The polls and the debounce delays count the time of `clock`.
  explicit SlicerWatcherService(const Clock& clock, QObject* parent = nullptr);
  ~SlicerWatcherService() override;

  // Loads the configuration and, when it is on and names a folder, starts watching.
  void initialize();
  SlicerWatcherConfig loadConfig();
  // Makes the configuration current and writes it; a write failure is ignored.
  void saveConfig(const SlicerWatcherConfig& config);
  bool startWatching(const QString& folder);
  void stopWatching();
  void dismissDetectedFile();

  static bool isSupportedFile(const QString& path);
  // APPDATA when set, otherwise the per-user configuration folder, so the choice survives.
  static QString configFilePath();
  // The debounce delay as used: the configured one kept within 10 to 10 000 ms.
  static int effectiveDebounceMs(qint64 configured);

  SlicerWatcherConfig config() const { return config_; }
  SlicerWatcherStatus status() const { return status_; }
  std::optional<SlicerDetectedFile> detectedFile() const { return detectedFile_; }
  std::optional<QString> lastError() const { return lastError_; }
  QString watchedDirectory() const { return folder_; }

 signals:
  void statusChanged(plivan::SlicerWatcherStatus status);
  void detectedFileChanged();
  void lastErrorChanged();

 private:
  struct Signature {
    qint64 size = 0;
    qint64 modifiedMs = 0;
    bool operator==(const Signature&) const = default;
  };

  void setStatus(SlicerWatcherStatus status);
  void setLastError(std::optional<QString> error);
  void publish(SlicerDetectedFile file);
  void onDirectoryEvent();
  void onFileEvent(const QString& path);
  void poll();
  void scanForChanges();
  void scheduleCheck(const QString& path);
  void check(const QString& path);
  void checkExistingFile(const QString& path);
  void forget(const QString& path);

  SlicerWatcherConfig config_;
  SlicerWatcherStatus status_ = SlicerWatcherStatus::idle;
  std::optional<SlicerDetectedFile> detectedFile_;
  std::optional<QString> lastError_;
  QString folder_;
  std::unique_ptr<QFileSystemWatcher> events_;
  const Clock& clock_;
  ClockTimer* pollTimer_;
  QHash<QString, ClockTimer*> debounceTimers_;
  QHash<QString, qint64> pendingSizes_;
  QHash<QString, Signature> knownSignatures_;
};

}  // namespace plivan
