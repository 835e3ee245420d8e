#pragma once

#include "data/models/consumable_entity.h"
#include "ui/screens/profiles/profile_record_dialog.h"

#include <functional>
#include <optional>

namespace plivan {

// "Yeni Sarf Parçası Ekle" or "Sarf Parçasını Düzenle". Editing keeps every stored field the dialog does not
// show.
class ConsumableDialog : public ProfileRecordDialog {
  Q_OBJECT

 public:
  // Writes the record; a failure is shown and the dialog stays open.
  using SaveAction = std::function<void(const ConsumableEntity&)>;

  ConsumableDialog(std::optional<ConsumableEntity> editing, SaveAction saveAction, const Clock& clock,
                   QWidget* parent = nullptr);

  PlivanTextField* nameField() const { return name_; }
  PlivanTextField* priceField() const { return price_; }
  PlivanTextField* lifespanField() const { return lifespan_; }
  PlivanTextField* usedHoursField() const { return usedHours_; }

 protected:
  Outcome buildAndWrite(long long epochMicroseconds) override;

 private:
  std::optional<ConsumableEntity> editing_;
  SaveAction saveAction_;
  PlivanTextField* name_ = nullptr;
  PlivanTextField* price_ = nullptr;
  PlivanTextField* lifespan_ = nullptr;
  PlivanTextField* usedHours_ = nullptr;
};

}  // namespace plivan
