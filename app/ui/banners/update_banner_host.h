#pragma once

#include <QWidget>

namespace plivan {

class UpdateCard;
class UpdateManager;
class UpdateService;

// The slot of the update banner: shows an UpdateCard while the service holds an available update
// and takes no space otherwise. Update-now starts the manager, later snoozes the service.
class UpdateBannerHost : public QWidget {
  Q_OBJECT

 public:
  UpdateBannerHost(UpdateService& service, UpdateManager& manager, QWidget* parent = nullptr);

  UpdateCard* card() const { return card_; }

 private:
  void refresh();

  UpdateService& service_;
  UpdateManager& manager_;
  UpdateCard* card_ = nullptr;
};

}  // namespace plivan
