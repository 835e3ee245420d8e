/*
 * Edits a filament material: name, brand, type, colour, spool weight and spool price. The fields
 * are prefilled from the edited record, or with sample values for a new one. buildAndWrite sends
 * all six texts, the edited record and the base dialog's timestamp to ProfileForms::buildMaterial.
 * The record goes to saveAction_ only when the build succeeds; otherwise the error and its field
 * return so the dialog can show them.
 */
#include "ui/screens/profiles/material_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/profiles/profile_forms.h"
#include "ui/widgets/plivan_text_field.h"

namespace plivan {

MaterialDialog::MaterialDialog(std::optional<MaterialEntity> editing, SaveAction saveAction,
                               const Clock& clock, QWidget* parent)
    : ProfileRecordDialog(editing ? QStringLiteral("Malzemeyi Düzenle") : QStringLiteral("Yeni Malzeme Ekle"),
                          QStringLiteral("filament"), clock, parent),
      editing_(std::move(editing)),
      saveAction_(std::move(saveAction)) {
  // This reads from the member, since the constructor parameter's contents were moved into
  // editing_.
  const std::optional<MaterialEntity>& e = editing_;
  name_ =
      addTextField(QStringLiteral("Malzeme Adı"), e ? e->name : QString(), QStringLiteral("eSUN PLA+ Siyah"));
  // Brand is the one text field with no default for a new material.
  brand_ = addTextField(QStringLiteral("Marka"), e ? e->brand : QString());
  type_ = addTextField(QStringLiteral("Tür (PLA/PETG/vb.)"), e ? e->type : QStringLiteral("PLA"));
  color_ = addTextField(QStringLiteral("Renk"), e ? e->color : QStringLiteral("Siyah"));
  // A new material starts as a 1000 g spool costing 650 TL.
  grams_ = addNumberField(QStringLiteral("Makara Gramajı (g)"),
                          e ? MoneyUtils::formatNumber(e->spoolWeightGrams, 0) : QStringLiteral("1000"),
                          QStringLiteral("g"));
  price_ = addNumberField(QStringLiteral("Makara Fiyatı (TL)"),
                          e ? MoneyUtils::formatNumber(e->spoolPrice, 0) : QStringLiteral("650"),
                          QStringLiteral("TL"));
  finish(name_);
}

ProfileRecordDialog::Outcome MaterialDialog::buildAndWrite(long long epochMicroseconds) {
  const auto result =
      ProfileForms::buildMaterial(MaterialForm{name_->text(), brand_->text(), type_->text(), color_->text(),
                                               grams_->text(), price_->text()},
                                  editing_, epochMicroseconds);
  // A missing record means validation failed, so saveAction_ is skipped and the error with its
  // field is returned.
  if (!result.record) return {false, result.error, result.errorField};
  saveAction_(*result.record);
  return {true, {}, {}};
}

}  // namespace plivan
