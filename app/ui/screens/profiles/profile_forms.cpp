/*
 * Turns the text a profile dialog holds into a material, hardware-preset or consumable record, or
 * into the reason it cannot. Each build function trims the name and returns an empty result when
 * it is blank. Otherwise it starts the record from the edited one or a default one and reads its
 * number fields in a fixed order through readNumber. It fills the text fields only once every
 * number has passed. The first bad number stops the reading and leaves its message and field label
 * in the result, with no record.
 */
#include "ui/screens/profiles/profile_forms.h"

#include "base/money/money_utils.h"
#include "base/time/local_date_time.h"

#include <cmath>
#include <limits>

namespace plivan::ProfileForms {

namespace {

// Reads one number field into `target`; false (with the message set) when it cannot be used.
template <typename Entity>
bool readNumber(const QString& label, const QString& text, double fallback, double& target,
                ProfileFormResult<Entity>& result) {
  // A blank or all-space field is not an error: it takes the default, e.g. an empty grams field
  // gives kMaterialGrams, 1000.
  if (text.trimmed().isEmpty()) {
    target = fallback;
    return true;
  }
  // With NaN as the fallback, a NaN result is taken as text the parser could not read.
  const double value = MoneyUtils::parseDouble(text, std::numeric_limits<double>::quiet_NaN());
  if (std::isnan(value)) {
    result.error = QStringLiteral("«%1» alanına geçerli bir sayı girin (örnek: 12,5).").arg(label);
  } else if (value < 0) {
    result.error = QStringLiteral("«%1» alanı negatif olamaz.").arg(label);
  } else {
    target = value;
    return true;
  }
  // The label itself is stored as the field's name, so a caller can find the field by the text it
  // shows.
  result.errorField = label;
  return false;
}

template <typename Entity>
Entity startRecord(const std::optional<Entity>& editing, long long micros) {
  // An edited record is copied whole, so fields that have no form field keep their values; a new
  // one starts from Entity's defaults.
  Entity record = editing.value_or(Entity{});
  // Only new records get an id, e.g. micros 42 gives id "42"; an edited record keeps the id it
  // had.
  if (!editing) record.id = QString::number(micros);
  // Both dates come from the same moment, even for an edited record, so its earlier createdAt is
  // replaced.
  record.createdAt = LocalDateTime::fromEpochMicroseconds(micros);
  record.updatedAt = record.createdAt;
  return record;
}

}  // namespace

ProfileFormResult<MaterialEntity> buildMaterial(const MaterialForm& form,
                                                const std::optional<MaterialEntity>& editing,
                                                long long epochMicroseconds) {
  ProfileFormResult<MaterialEntity> result;
  const QString name = form.name.trimmed();
  // Blank name: no record and no error, and no number is read.
  if (name.isEmpty()) return result;
  MaterialEntity material = startRecord(editing, epochMicroseconds);
  // The || short-circuits: a bad grams value stops before price is read, so only the first bad
  // field is reported.
  if (!readNumber(QStringLiteral("Makara Gramajı (g)"), form.grams, kMaterialGrams, material.spoolWeightGrams,
                  result) ||
      !readNumber(QStringLiteral("Makara Fiyatı (TL)"), form.price, kMaterialPrice, material.spoolPrice,
                  result)) {
    return result;
  }
  // The texts are set only after both numbers passed; on failure the partly filled copy is
  // dropped.
  material.name = name;
  material.brand = form.brand.trimmed();
  material.type = form.type.trimmed();
  material.color = form.color.trimmed();
  result.record = material;
  return result;
}

ProfileFormResult<HardwarePresetEntity> buildHardwarePreset(
    const HardwarePresetForm& form, const std::optional<HardwarePresetEntity>& editing,
    long long epochMicroseconds) {
  ProfileFormResult<HardwarePresetEntity> result;
  const QString name = form.name.trimmed();
  if (name.isEmpty()) return result;
  HardwarePresetEntity preset = startRecord(editing, epochMicroseconds);
  if (!readNumber(QStringLiteral("Birim Fiyat (TL)"), form.unitPrice, kHardwarePrice, preset.unitPrice,
                  result)) {
    return result;
  }
  preset.name = name;
  preset.category = form.category.trimmed();
  result.record = preset;
  return result;
}

ProfileFormResult<ConsumableEntity> buildConsumable(const ConsumableForm& form,
                                                    const std::optional<ConsumableEntity>& editing,
                                                    long long epochMicroseconds) {
  ProfileFormResult<ConsumableEntity> result;
  const QString name = form.name.trimmed();
  if (name.isEmpty()) return result;
  ConsumableEntity consumable = startRecord(editing, epochMicroseconds);
  // Read in the order price, lifespan, used hours; the first failure wins. Nothing here compares
  // used hours with lifespan.
  if (!readNumber(QStringLiteral("Fiyat (TL)"), form.price, kConsumablePrice, consumable.price, result) ||
      !readNumber(QStringLiteral("Ömür (saat)"), form.lifespan, kConsumableLifespan, consumable.lifespanHours,
                  result) ||
      !readNumber(QStringLiteral("Şimdiye Kadar Kullanılan Saat"), form.usedHours, kConsumableUsed,
                  consumable.usedHours, result)) {
    return result;
  }
  consumable.name = name;
  result.record = consumable;
  return result;
}

}  // namespace plivan::ProfileForms
