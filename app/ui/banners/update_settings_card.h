#pragma once

#include "ui/widgets/plivan_card.h"

#include <qcoro/qcorotask.h>

class QLabel;

namespace plivan {

class PlivanButton;
class PlivanSwitch;
class UpdateService;

// "Uygulama Güncellemeleri" in the settings: the automatic-check switch, a manual check and the
// status line of the last check. Its panel shows nothing until the stored setting has been read.
class UpdateSettingsCard : public PlivanCard {
  Q_OBJECT

 public:
  explicit UpdateSettingsCard(UpdateService& service, QWidget* parent = nullptr);

  bool isLoaded() const { return loaded_; }
  PlivanSwitch* autoCheckSwitch() const { return switch_; }
  PlivanButton* checkButton() const { return checkButton_; }
  QString statusText() const;
  QColor statusColor() const { return statusColor_; }

 private:
  QCoro::Task<void> loadSetting();
  QCoro::Task<void> storeSetting(bool enabled);
  QCoro::Task<void> checkNow();
  void refreshStatus();

  UpdateService& service_;
  bool loaded_ = false;
  PlivanSwitch* switch_;
  PlivanButton* checkButton_;
  QLabel* status_;
  QColor statusColor_;
};

}  // namespace plivan
