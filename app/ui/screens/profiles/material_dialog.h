#pragma once

#include "data/models/material_entity.h"
#include "ui/screens/profiles/profile_record_dialog.h"

#include <functional>
#include <optional>

namespace plivan {

// "Yeni Malzeme Ekle" or "Malzemeyi Düzenle". Editing keeps every stored field the dialog does not show.
class MaterialDialog : public ProfileRecordDialog {
  Q_OBJECT

 public:
  // Writes the record; a failure is shown and the dialog stays open.
  using SaveAction = std::function<void(const MaterialEntity&)>;

  MaterialDialog(std::optional<MaterialEntity> editing, SaveAction saveAction, const Clock& clock,
                 QWidget* parent = nullptr);

  PlivanTextField* nameField() const { return name_; }
  PlivanTextField* brandField() const { return brand_; }
  PlivanTextField* typeField() const { return type_; }
  PlivanTextField* colorField() const { return color_; }
  PlivanTextField* gramsField() const { return grams_; }
  PlivanTextField* priceField() const { return price_; }

 protected:
  Outcome buildAndWrite(long long epochMicroseconds) override;

 private:
  std::optional<MaterialEntity> editing_;
  SaveAction saveAction_;
  PlivanTextField* name_ = nullptr;
  PlivanTextField* brand_ = nullptr;
  PlivanTextField* type_ = nullptr;
  PlivanTextField* color_ = nullptr;
  PlivanTextField* grams_ = nullptr;
  PlivanTextField* price_ = nullptr;
};

}  // namespace plivan
