#pragma once

#include "data/models/consumable_entity.h"
#include "data/models/hardware_preset_entity.h"
#include "data/models/material_entity.h"

#include <QString>

#include <optional>

namespace plivan {

// What a profile dialog's fields hold, as typed.
struct MaterialForm {
  QString name;
  QString brand;
  QString type;
  QString color;
  QString grams;
  QString price;
};

struct HardwarePresetForm {
  QString name;
  QString category;
  QString unitPrice;
};

struct ConsumableForm {
  QString name;
  QString price;
  QString lifespan;
  QString usedHours;
};

// The record a dialog would save, or why it cannot: a blank name gives neither record nor message
// (the dialog just stays open); an unreadable or negative number names its field.
template <typename Entity>
struct ProfileFormResult {
  std::optional<Entity> record;
  QString error;
  QString errorField;
};

// Builds the record from the fields. Texts are trimmed; an empty number takes the value a new record
// starts with. A new record gets the clock's time as id and dates; an edited one keeps its id and
// every field the dialog does not show, and gets new dates.
namespace ProfileForms {

inline constexpr double kMaterialGrams = 1000;
inline constexpr double kMaterialPrice = 650;
inline constexpr double kHardwarePrice = 1.5;
inline constexpr double kConsumablePrice = 350;
inline constexpr double kConsumableLifespan = 500;
inline constexpr double kConsumableUsed = 0;

ProfileFormResult<MaterialEntity> buildMaterial(const MaterialForm& form,
                                                const std::optional<MaterialEntity>& editing,
                                                long long epochMicroseconds);
ProfileFormResult<HardwarePresetEntity> buildHardwarePreset(
    const HardwarePresetForm& form, const std::optional<HardwarePresetEntity>& editing,
    long long epochMicroseconds);
ProfileFormResult<ConsumableEntity> buildConsumable(const ConsumableForm& form,
                                                    const std::optional<ConsumableEntity>& editing,
                                                    long long epochMicroseconds);

}  // namespace ProfileForms

}  // namespace plivan
