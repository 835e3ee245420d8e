#include "ui/screens/profiles/consumable_dialog.h"

#include "base/money/money_utils.h"
#include "ui/screens/profiles/profile_forms.h"
#include "ui/widgets/plivan_text_field.h"

namespace plivan {

// Edits a consumable part's name, price, lifespan and used hours. The fields are prefilled from
// the edited record, or with sample values for a new part. When the base dialog calls
// buildAndWrite with a timestamp, the field texts and the edited record go to
// ProfileForms::buildConsumable. Only a record built successfully reaches saveAction_. A failure
// returns the error text and the field it concerns to the base dialog.
ConsumableDialog::ConsumableDialog(std::optional<ConsumableEntity> editing, SaveAction saveAction,
                                   const Clock& clock, QWidget* parent)
    : ProfileRecordDialog(
          editing ? QStringLiteral("Sarf Parçasını Düzenle") : QStringLiteral("Yeni Sarf Parçası Ekle"),
          QStringLiteral("olcu"), clock, parent),
      editing_(std::move(editing)),
      saveAction_(std::move(saveAction)) {
  // This binds to the member, because the constructor parameter's contents were moved into
  // editing_ above.
  const std::optional<ConsumableEntity>& e = editing_;
  name_ = addTextField(QStringLiteral("Parça Adı"), e ? e->name : QString(),
                       QStringLiteral("Sertleştirilmiş Nozzle 0.4"));
  // A new part starts from sample numbers: price 350, lifespan 500 hours and 0 used hours.
  price_ =
      addNumberField(QStringLiteral("Fiyat (TL)"),
                     e ? MoneyUtils::formatNumber(e->price, 0) : QStringLiteral("350"), QStringLiteral("TL"));
  lifespan_ = addNumberField(QStringLiteral("Ömür (saat)"),
                             e ? MoneyUtils::formatNumber(e->lifespanHours, 0) : QStringLiteral("500"),
                             QStringLiteral("saat"));
  usedHours_ = addNumberField(QStringLiteral("Şimdiye Kadar Kullanılan Saat"),
                              e ? MoneyUtils::formatNumber(e->usedHours, 0) : QStringLiteral("0"),
                              QStringLiteral("saat"));
  finish(name_);
}

ProfileRecordDialog::Outcome ConsumableDialog::buildAndWrite(long long epochMicroseconds) {
  const auto result = ProfileForms::buildConsumable(
      ConsumableForm{name_->text(), price_->text(), lifespan_->text(), usedHours_->text()}, editing_,
      epochMicroseconds);
  // No record means the form failed validation: nothing is saved, and the error with its field
  // goes back to the base dialog.
  if (!result.record) return {false, result.error, result.errorField};
  saveAction_(*result.record);
  // Success carries no error text and no field.
  return {true, {}, {}};
}

}  // namespace plivan
