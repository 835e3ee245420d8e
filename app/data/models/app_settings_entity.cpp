/*
 * Moves the settings record between its database Row and the struct, and builds changed copies of
 * it. fromMap reads each column through RowReader, taking a default-constructed entity's field as
 * the fallback, and stamps `now` when the row has no update time. toMap writes every field under
 * its snake_case column, with empty optionals as NULL and the update time as text. copyWith
 * applies the given changes first, then the clears, then sets the update time.
 */
#include "data/models/app_settings_entity.h"

#include "data/models/field_change.h"
#include "data/models/row_reader.h"

namespace plivan {

AppSettingsEntity AppSettingsEntity::fromMap(const Row& row, const LocalDateTime& now) {
  const RowReader r(row, "app_settings");
  // Default fields used as fallbacks: a row without electricity_kwh_price reads as 3.5, one
  // without profile_name as the struct's default name.
  const AppSettingsEntity d;
  AppSettingsEntity e;
  e.id = r.text("id", d.id);
  e.profileName = r.text("profile_name", d.profileName);
  e.electricityKwhPrice = r.number("electricity_kwh_price", d.electricityKwhPrice);
  e.electricityNote = r.text("electricity_note", d.electricityNote);
  e.defaultLaborHourlyRate = r.number("default_labor_hourly_rate", d.defaultLaborHourlyRate);
  e.defaultMachineSupervisionRate =
      r.number("default_machine_supervision_rate", d.defaultMachineSupervisionRate);
  // Flags are read with no fallback from d, unlike the other columns.
  e.isVatEnabled = r.flag("is_vat_enabled");
  e.vatRate = r.number("vat_rate", d.vatRate);
  e.isMarketplaceEnabled = r.flag("is_marketplace_enabled");
  e.commissionRate = r.number("commission_rate", d.commissionRate);
  e.fixedFee = r.number("fixed_fee", d.fixedFee);
  e.commissionBase = r.text("commission_base", d.commissionBase);
  e.commissionVatIsCost = r.flag("commission_vat_is_cost");
  e.commissionVatRate = r.number("commission_vat_rate", d.commissionVatRate);
  // The optional fields pass no default, so none of the struct defaults reach them.
  e.monthlyFixedExpenses = r.optionalDouble("monthly_fixed_expenses");
  e.monthlyPrintHours = r.optionalDouble("monthly_print_hours");
  e.businessName = r.optionalText("business_name");
  e.businessPhone = r.optionalText("business_phone");
  e.businessEmail = r.optionalText("business_email");
  // A row read without updated_at takes `now`, so two reads of the same row can differ in
  // updatedAt.
  e.updatedAt = r.optionalDateTime("updated_at").value_or(now);
  return e;
}

Row AppSettingsEntity::toMap() const {
  // Bools go through Value(bool) and are stored as integers 1 and 0; doubles stay reals, so 100.0
  // is written as a real, not as 100.
  return Row{{QStringLiteral("id"), id},
             {QStringLiteral("profile_name"), profileName},
             {QStringLiteral("electricity_kwh_price"), electricityKwhPrice},
             {QStringLiteral("electricity_note"), electricityNote},
             {QStringLiteral("default_labor_hourly_rate"), defaultLaborHourlyRate},
             {QStringLiteral("default_machine_supervision_rate"), defaultMachineSupervisionRate},
             {QStringLiteral("is_vat_enabled"), isVatEnabled},
             {QStringLiteral("vat_rate"), vatRate},
             {QStringLiteral("is_marketplace_enabled"), isMarketplaceEnabled},
             {QStringLiteral("commission_rate"), commissionRate},
             {QStringLiteral("fixed_fee"), fixedFee},
             {QStringLiteral("commission_base"), commissionBase},
             {QStringLiteral("commission_vat_is_cost"), commissionVatIsCost},
             {QStringLiteral("commission_vat_rate"), commissionVatRate},
             {QStringLiteral("monthly_fixed_expenses"), Value::fromOptional(monthlyFixedExpenses)},
             {QStringLiteral("monthly_print_hours"), Value::fromOptional(monthlyPrintHours)},
             {QStringLiteral("business_name"), Value::fromOptional(businessName)},
             {QStringLiteral("business_phone"), Value::fromOptional(businessPhone)},
             {QStringLiteral("business_email"), Value::fromOptional(businessEmail)},
             {QStringLiteral("updated_at"), updatedAt.toString()}};
}

AppSettingsEntity AppSettingsEntity::copyWith(const Changes& c, const LocalDateTime& now) const {
  // The copy starts from this record; id is not part of Changes, so it always carries over.
  AppSettingsEntity e = *this;
  applyChange(e.profileName, c.profileName);
  applyChange(e.electricityKwhPrice, c.electricityKwhPrice);
  applyChange(e.electricityNote, c.electricityNote);
  applyChange(e.defaultLaborHourlyRate, c.defaultLaborHourlyRate);
  applyChange(e.defaultMachineSupervisionRate, c.defaultMachineSupervisionRate);
  applyChange(e.isVatEnabled, c.isVatEnabled);
  applyChange(e.vatRate, c.vatRate);
  applyChange(e.isMarketplaceEnabled, c.isMarketplaceEnabled);
  applyChange(e.commissionRate, c.commissionRate);
  applyChange(e.fixedFee, c.fixedFee);
  applyChange(e.commissionBase, c.commissionBase);
  applyChange(e.commissionVatIsCost, c.commissionVatIsCost);
  applyChange(e.commissionVatRate, c.commissionVatRate);
  applyChange(e.monthlyFixedExpenses, c.monthlyFixedExpenses);
  applyChange(e.monthlyPrintHours, c.monthlyPrintHours);
  applyChange(e.businessName, c.businessName);
  applyChange(e.businessPhone, c.businessPhone);
  applyChange(e.businessEmail, c.businessEmail);
  // The clears run after every applyChange, so a clear wins: a businessName of "X" with
  // clear.businessName set ends up empty.
  if (c.clear.monthlyFixedExpenses) e.monthlyFixedExpenses.reset();
  if (c.clear.monthlyPrintHours) e.monthlyPrintHours.reset();
  if (c.clear.businessName) e.businessName.reset();
  if (c.clear.businessPhone) e.businessPhone.reset();
  if (c.clear.businessEmail) e.businessEmail.reset();
  // Stamped even when Changes is empty, so a no-op copy still differs from the original in
  // updatedAt.
  e.updatedAt = now;
  return e;
}

}  // namespace plivan
