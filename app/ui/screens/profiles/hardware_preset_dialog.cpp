/*
 * Edits an extra hardware preset's name, category and unit price. The fields are prefilled from
 * the edited record, or with defaults for a new preset. buildAndWrite passes the field texts, the
 * edited record and the timestamp from the base dialog to ProfileForms::buildHardwarePreset. It
 * calls saveAction_ only when a record comes back, and otherwise returns the error and the field
 * to blame.
 */
#include "ui/screens/profiles/hardware_preset_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/profiles/profile_forms.h"
#include "ui/widgets/plivan_text_field.h"

namespace plivan {

HardwarePresetDialog::HardwarePresetDialog(std::optional<HardwarePresetEntity> editing, SaveAction saveAction,
                                           const Clock& clock, QWidget* parent)
    : ProfileRecordDialog(
          editing ? QStringLiteral("Donanımı Düzenle") : QStringLiteral("Yeni Ek Donanım Ekle"),
          QStringLiteral("donanim"), clock, parent),
      editing_(std::move(editing)),
      saveAction_(std::move(saveAction)) {
  // This binds to the member, because the constructor parameter was moved into editing_.
  const std::optional<HardwarePresetEntity>& e = editing_;
  name_ = addTextField(QStringLiteral("Donanım Adı"), e ? e->name : QString(),
                       QStringLiteral("M3x10 İnbus Civata"));
  category_ = addTextField(QStringLiteral("Kategori"), e ? e->category : QStringLiteral("Vida & Somun"),
                           QStringLiteral("Mıknatıs, Vida, Somun"));
  // Unit prices are formatted with 2 as the precision argument, matching the "1,50" default for a
  // new preset.
  unitPrice_ = addNumberField(QStringLiteral("Birim Fiyat (TL)"),
                              e ? MoneyUtils::formatNumber(e->unitPrice, 2) : QStringLiteral("1,50"),
                              QStringLiteral("TL"));
  finish(name_);
}

ProfileRecordDialog::Outcome HardwarePresetDialog::buildAndWrite(long long epochMicroseconds) {
  const auto result = ProfileForms::buildHardwarePreset(
      HardwarePresetForm{name_->text(), category_->text(), unitPrice_->text()}, editing_, epochMicroseconds);
  // A failed build returns before saveAction_ runs, so nothing is written.
  if (!result.record) return {false, result.error, result.errorField};
  saveAction_(*result.record);
  return {true, {}, {}};
}

}  // namespace plivan
