#pragma once

#include "base/time/clock.h"
#include "core/update/update_environment.h"
#include "core/update/update_info.h"
#include "core/update/update_key_store.h"
#include "core/update/update_verifier.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace plivan {

// Finds out whether a newer, publisher-signed release exists and publishes it.
class UpdateService : public QObject {
  Q_OBJECT
  Q_PROPERTY(
      std::optional<plivan::UpdateInfo> availableUpdate READ availableUpdate NOTIFY availableUpdateChanged)
  Q_PROPERTY(plivan::UpdateCheckStatus checkStatus READ checkStatus NOTIFY checkStatusChanged)
  Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)

 public:
  // The program's service, once start-up has built it.
  static UpdateService& instance();
  // Start-up builds one over the secure key store; tests build theirs with their own store and clock.
  UpdateService(const Clock& clock, std::unique_ptr<UpdateKeyStore> keyStore, QObject* parent = nullptr);

  QCoro::Task<void> initialize();
  QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(bool force = false);

  QCoro::Task<bool> isAutoCheckEnabled();
  QCoro::Task<void> setAutoCheckEnabled(bool enabled);
  QCoro::Task<bool> isSnoozed();
  QCoro::Task<void> snoozeUpdate();

  std::optional<UpdateInfo> availableUpdate() const { return availableUpdate_; }
  UpdateCheckStatus checkStatus() const { return checkStatus_; }
  QString statusMessage() const { return statusMessage_; }
  QString currentVersion() const { return currentVersion_; }
  qint64 currentBuild() const { return currentBuild_; }
  bool isInitialized() const { return initialized_; }

  // The package for this platform: Windows takes "windows"; the phone build the Android entry for
  // the ABI, else "arm64-v8a", else the first entry; a Linux desktop the "linux" entry when it has
  // an address; any other desktop nothing. A desktop never takes an Android package.
  static std::optional<ArtifactInfo> chooseArtifact(const SurumManifest& manifest, UpdatePlatform platform,
                                                    const QString& abi);
  // The running build code as compared with "kod": above 999 only the last three digits count.
  static qint64 normalizedBuildCode(qint64 build);

 signals:
  void availableUpdateChanged();
  void checkStatusChanged();
  void statusMessageChanged();

 private:
  struct FetchedManifest;
  QCoro::Task<std::optional<FetchedManifest>> fetchManifest(int& lastStatus, bool& anyAnswered);
  QCoro::Task<bool> shouldSkipAutomaticCheck();
  QCoro::Task<std::optional<UpdateInfo>> acceptVerifiedManifest(const QByteArray& bytes);
  std::optional<UpdateInfo> chooseUpdate(const SurumManifest& manifest);
  void setAvailableUpdate(std::optional<UpdateInfo> update);
  void setStatus(UpdateCheckStatus status, const QString& message);

  const Clock& clock_;
  std::unique_ptr<UpdateKeyStore> keyStore_;
  std::optional<UpdateInfo> availableUpdate_;
  UpdateCheckStatus checkStatus_ = UpdateCheckStatus::idle;
  QString statusMessage_;
  QString currentVersion_ = QStringLiteral("1.0.0");
  qint64 currentBuild_ = 1;
  bool initialized_ = false;
};

}  // namespace plivan
