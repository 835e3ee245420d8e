#pragma once

#include "base/network/network_policy.h"
#include "base/network/service_endpoints.h"
#include "base/time/local_date_time.h"
#include "core/platform/secure_key_storage.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace plivan {

class Clock;
class SqliteDatabase;
class SyncClientService;
class SyncUpdateNotifier;

enum class SyncStatusType { idle, syncing, connected, offline, error };

// Which sync servers the card may talk to, and through which HTTP client.
struct SyncServerAccess {
  QString defaultAddress;                  // what the address field starts with
  NetworkPolicy policy;                    // the addresses the field may name
  QPointer<QNetworkAccessManager> client;  // the program's shared client when null
  bool ownServer = false;                  // the address is the workshop's own server

  // The primary service endpoint, within the service endpoints' allow-list.
  static SyncServerAccess ofProgram();
  static SyncServerAccess of(const ServiceEndpoints& endpoints);
};

// The state and the actions of the sync card, without widgets: it builds the SyncClientService
// from the address, starts the runs and turns their outcomes into the status row and the notices.
class SyncCardController : public QObject {
  Q_OBJECT

 public:
  enum class NoticeKind { success, warning, error };

  SyncCardController(SqliteDatabase& database, const Clock& clock, SecureKeyStorage keyStore,
                     SyncUpdateNotifier& notifier, SyncServerAccess access, QObject* parent = nullptr);
  ~SyncCardController() override;

  bool isLoaded() const { return loaded_; }
  bool isEnabled() const { return enabled_; }
  SyncStatusType status() const { return status_; }
  const QString& statusText() const { return statusText_; }
  const std::optional<LocalDateTime>& lastRunTime() const { return lastRun_; }
  // What the status row shows: "Eşitleniyor..." while syncing, else the status text with the
  // time of the last run of this card when there was one.
  QString statusLine() const;
  // The address the service in use talks to (the field's text once it was accepted).
  QString serverAddress() const { return address_; }
  const QString& defaultAddress() const { return access_.defaultAddress; }
  bool usesOwnServer() const { return access_.ownServer; }
  bool isWorking() const { return status_ == SyncStatusType::syncing; }

  // When the card is shown: the first time it makes the service from the address field and,
  // with a stored key, starts a silent run; later times only the silent run.
  QCoro::Task<void> show(QString addressField);
  // Not silent runs show a notice; silent ones only change the status row.
  QCoro::Task<void> run(bool silent);
  // After the user agreed to the warning: a new vault, then a run.
  QCoro::Task<void> switchOn();
  QCoro::Task<void> switchOff();
  // The key to show, when one is stored.
  QCoro::Task<std::optional<QString>> storedKey();
  // `keyText` is the trimmed, non-empty text of the connect dialog.
  QCoro::Task<void> connectWithKey(QString keyText);
  QCoro::Task<void> deleteVault();
  // An address inside the allow-list replaces the service for every later run; any other shows
  // the allow-list message and changes nothing. Whether it was taken.
  bool setServerAddress(const QString& text);

  // For the pictures of the card: from now on nothing reads the key store or the network, and the
  // card shows the states it is given.
  void freezeForPictures() { frozen_ = true; }
  void presentForPicture(bool enabled, SyncStatusType status, const QString& text,
                         std::optional<LocalDateTime> lastRun);

 signals:
  void changed();
  void notice(plivan::SyncCardController::NoticeKind kind, const QString& text);

 private:
  std::shared_ptr<SyncClientService> makeService(const QString& address) const;
  void setStatus(SyncStatusType status, const QString& text);
  QCoro::Task<void> recheckConfigured();

  SqliteDatabase& database_;
  const Clock& clock_;
  SecureKeyStorage keyStore_;
  SyncUpdateNotifier& notifier_;
  SyncServerAccess access_;
  std::shared_ptr<SyncClientService> service_;
  QString address_;
  bool loaded_ = false;
  bool settingUp_ = false;
  bool frozen_ = false;
  bool enabled_ = false;
  SyncStatusType status_ = SyncStatusType::idle;
  QString statusText_ = QStringLiteral("Eşitleme hazır");
  std::optional<LocalDateTime> lastRun_;
};

}  // namespace plivan
