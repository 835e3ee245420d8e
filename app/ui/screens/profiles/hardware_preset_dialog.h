#pragma once

#include "data/models/hardware_preset_entity.h"
#include "ui/screens/profiles/profile_record_dialog.h"

#include <functional>
#include <optional>

namespace plivan {

// "Yeni Ek Donanım Ekle" or "Donanımı Düzenle". Editing keeps every stored field the dialog does not show.
class HardwarePresetDialog : public ProfileRecordDialog {
  Q_OBJECT

 public:
  // Writes the record; a failure is shown and the dialog stays open.
  using SaveAction = std::function<void(const HardwarePresetEntity&)>;

  HardwarePresetDialog(std::optional<HardwarePresetEntity> editing, SaveAction saveAction, const Clock& clock,
                       QWidget* parent = nullptr);

  PlivanTextField* nameField() const { return name_; }
  PlivanTextField* categoryField() const { return category_; }
  PlivanTextField* unitPriceField() const { return unitPrice_; }

 protected:
  Outcome buildAndWrite(long long epochMicroseconds) override;

 private:
  std::optional<HardwarePresetEntity> editing_;
  SaveAction saveAction_;
  PlivanTextField* name_ = nullptr;
  PlivanTextField* category_ = nullptr;
  PlivanTextField* unitPrice_ = nullptr;
};

}  // namespace plivan
