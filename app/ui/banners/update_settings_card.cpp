/*
 * Binds the settings card to UpdateService. The switch reads the stored auto-check setting once at
 * construction and writes it on every change. The button runs a check and reports the result as a
 * bottom message, and the status label follows the service's check status and message signals. The
 * coroutines hold a QPointer to the card and stop touching members if the card was destroyed while
 * they were suspended.
 */
#include "ui/banners/update_settings_card.h"

#include "core/update/update_service.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_message.h"
#include "ui/widgets/plivan_button.h"
#include "ui/widgets/plivan_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <exception>

namespace plivan {

UpdateSettingsCard::UpdateSettingsCard(UpdateService& service, QWidget* parent)
    : PlivanCard(
          QStringLiteral("Uygulama Güncellemeleri"), QStringLiteral("bulut-esitleme"),
          QStringLiteral("Plivan için yeni bir sürüm çıktığında uygulama otomatik olarak haber verir ve tek "
                         "dokunuşla güncellemenizi sağlar."),
          parent),
      service_(service),
      switch_(
          new PlivanSwitch(QStringLiteral("Güncellemeleri otomatik denetle"),
                           QStringLiteral("Uygulama açılışında günde en fazla bir kez yeni sürüm kontrolü "
                                          "yapılır."))),
      checkButton_(new PlivanButton(QStringLiteral("Şimdi Denetle"), PlivanButtonType::secondary,
                                    QStringLiteral("yenile"))),
      status_(new QLabel()) {
  addContent(switch_);
  auto* row = new QWidget();
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(12);
  rowLayout->addWidget(checkButton_);
  status_->setWordWrap(true);
  status_->setFont(AppTheme::bodyFont(13));
  rowLayout->addWidget(status_, 1);
  addContent(row);

  // The lambda discards the returned task; the store runs on its own.
  connect(switch_, &PlivanSwitch::changed, this, [this](bool enabled) { storeSetting(enabled); });
  checkButton_->setAction([this] { checkNow(); });
  connect(&service_, &UpdateService::checkStatusChanged, this, &UpdateSettingsCard::refreshStatus);
  connect(&service_, &UpdateService::statusMessageChanged, this, &UpdateSettingsCard::refreshStatus);
  // Fills the label once now, since the service may already hold a status before any signal
  // arrives.
  refreshStatus();
  panel()->setVisible(false);  // nothing until the setting is known; the card itself stays placed
  // Started last, once the switch and panel exist, because the coroutine touches both when it
  // resumes.
  loadSetting();
}

QString UpdateSettingsCard::statusText() const {
  return status_->text();
}

QCoro::Task<void> UpdateSettingsCard::loadSetting() {
  const QPointer<UpdateSettingsCard> self(this);
  const bool enabled = co_await service_.isAutoCheckEnabled();
  // If the card is gone, its members are not touched; otherwise the switch shows the stored value
  // and loading is marked done.
  if (!self) co_return;
  switch_->setValue(enabled);
  loaded_ = true;
  panel()->setVisible(true);
}

QCoro::Task<void> UpdateSettingsCard::storeSetting(bool enabled) {
  // Setting the switch before awaiting makes the new position visible without waiting for the
  // service.
  switch_->setValue(enabled);  // the new position shows at once
  co_await service_.setAutoCheckEnabled(enabled);
}

QCoro::Task<void> UpdateSettingsCard::checkNow() {
  const QPointer<UpdateSettingsCard> self(this);
  // The button is busy across the await and is cleared only if the card still exists afterwards.
  checkButton_->setBusy(true);
  std::optional<UpdateInfo> found;
  QString failure;
  try {
    found = co_await service_.checkForUpdate(true);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  checkButton_->setBusy(false);
  // An error and a found release are reported independently: the error message first, then the
  // success message if the check returned a release.
  if (!failure.isEmpty()) BottomMessage::showError(this, failure);
  if (found)
    BottomMessage::showSuccess(this, QStringLiteral("Yeni sürüm bulundu: v") + found->manifest.surum);
}

void UpdateSettingsCard::refreshStatus() {
  const UpdateCheckStatus status = service_.checkStatus();
  const QString message = service_.statusMessage();
  switch (status) {
    case UpdateCheckStatus::upToDate:
      statusColor_ = AppTheme::success();
      break;
    case UpdateCheckStatus::error:
      statusColor_ = AppTheme::error();
      break;
    case UpdateCheckStatus::updateAvailable:
      statusColor_ = AppTheme::primary();
      break;
    // Idle and any other status fall back to the muted colour.
    default:
      statusColor_ = AppTheme::textMuted();
  }
  // With an idle status and no message, the label shows the current version and build; any message
  // from the service replaces them.
  const bool showCurrent = status == UpdateCheckStatus::idle && message.isEmpty();
  status_->setText(showCurrent ? QStringLiteral("Mevcut: v") + service_.currentVersion() +
                                     QStringLiteral(" (Derleme #") +
                                     QString::number(service_.currentBuild()) + QStringLiteral(")")
                               : message);
  // The chosen colour goes into the label's stylesheet and also stays in statusColor_ for the
  // accessor.
  status_->setStyleSheet(QStringLiteral("color: %1;").arg(statusColor_.name()));
}

}  // namespace plivan
