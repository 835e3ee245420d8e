/*
 * Keeps at most one UpdateCard in a margin-free column. The card is replaced whenever the
 * service's available update changes, and the host hides when there is none.
 */
#include "ui/banners/update_banner_host.h"

#include "core/update/update_manager.h"
#include "core/update/update_service.h"
#include "ui/banners/update_card.h"

#include <QVBoxLayout>

namespace plivan {

UpdateBannerHost::UpdateBannerHost(UpdateService& service, UpdateManager& manager, QWidget* parent)
    : QWidget(parent), service_(service), manager_(manager) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The Maximum vertical policy keeps the slot no taller than the card asks for.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  connect(&service_, &UpdateService::availableUpdateChanged, this, &UpdateBannerHost::refresh);
  refresh();
}

void UpdateBannerHost::refresh() {
  // The old card is hidden at once, but deleteLater defers its destruction to the event loop. A
  // card whose own button set off this change is therefore not destroyed inside its handler.
  if (card_ != nullptr) {
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  const auto update = service_.availableUpdate();
  if (!update) {
    hide();
    return;
  }
  // The update is copied by value into the update-now lambda, so startUpdate receives the release
  // this card shows.
  const UpdateInfo info = *update;
  card_ = new UpdateCard(
      info, [this, info] { manager_.startUpdate(info); }, [this] { service_.snoozeUpdate(); }, manager_,
      this);
  layout()->addWidget(card_);
  card_->show();
  show();
}

}  // namespace plivan
