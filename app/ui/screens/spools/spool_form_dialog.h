#pragma once

#include "base/time/clock.h"
#include "data/models/material_entity.h"
#include "data/models/spool_entity.h"
#include "ui/screens/spools/spool_form_values.h"
#include "ui/widgets/plivan_dialog.h"

#include <QList>

#include <optional>

class QComboBox;
class QLabel;

namespace plivan {

class PlivanTextField;

// "Yeni Makara Ekle" / "Makarayı Düzenle": the spool's material (fixed while editing), label,
// starting net grams, tare, price, low-stock threshold and notes. "Kaydet" hands the values on
// through `saved` and closes; without a material it does nothing.
class SpoolFormDialog : public PlivanDialog {
  Q_OBJECT

 public:
  SpoolFormDialog(const QList<MaterialEntity>& materials, const std::optional<SpoolEntity>& spool,
                  const Clock& clock, QWidget* parent = nullptr);

  // The values the fields hold now; none while no material is chosen.
  std::optional<SpoolFormValues> values() const;
  void save();

  QComboBox* materialChoice() const { return material_; }
  PlivanTextField* labelField() const { return label_; }
  PlivanTextField* initialField() const { return initial_; }
  PlivanTextField* tareField() const { return tare_; }
  PlivanTextField* priceField() const { return price_; }
  PlivanTextField* thresholdField() const { return threshold_; }
  PlivanTextField* notesField() const { return notes_; }
  PlivanButton* saveButton() const { return saveButton_; }

 signals:
  void saved(const SpoolFormValues& values);

 private:
  QList<MaterialEntity> materials_;
  std::optional<SpoolEntity> spool_;
  const Clock& clock_;
  QComboBox* material_;
  QLabel* noMaterial_;
  PlivanTextField* label_;
  PlivanTextField* initial_;
  PlivanTextField* tare_;
  PlivanTextField* price_;
  PlivanTextField* threshold_;
  PlivanTextField* notes_;
  PlivanButton* saveButton_;
};

}  // namespace plivan
