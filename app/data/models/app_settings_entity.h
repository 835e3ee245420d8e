#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

// The workshop's one settings row (id "default_settings"). Rates are fractions, money in TL.
struct AppSettingsEntity {
  QString id = QStringLiteral("default_settings");
  QString profileName = QStringLiteral("Genel Atölye Ayarları");
  double electricityKwhPrice = 3.5;
  QString electricityNote = QStringLiteral("Örnek Başlangıç Değeri (Düzenlenebilir)");
  double defaultLaborHourlyRate = 100.0;
  double defaultMachineSupervisionRate = 0.0;
  bool isVatEnabled = false;
  double vatRate = 0.2;
  bool isMarketplaceEnabled = false;
  double commissionRate = 0.2;
  double fixedFee = 0.0;
  QString commissionBase = QStringLiteral("vatExcluded");
  bool commissionVatIsCost = false;
  double commissionVatRate = 0.2;
  std::optional<double> monthlyFixedExpenses;
  std::optional<double> monthlyPrintHours;
  std::optional<QString> businessName;
  std::optional<QString> businessPhone;
  std::optional<QString> businessEmail;
  LocalDateTime updatedAt;  // set by whoever makes the record

  // A row without updated_at takes `now`.
  static AppSettingsEntity fromMap(const Row& row, const LocalDateTime& now);
  Row toMap() const;

  struct Changes {
    std::optional<QString> profileName{};
    std::optional<double> electricityKwhPrice{};
    std::optional<QString> electricityNote{};
    std::optional<double> defaultLaborHourlyRate{};
    std::optional<double> defaultMachineSupervisionRate{};
    std::optional<bool> isVatEnabled{};
    std::optional<double> vatRate{};
    std::optional<bool> isMarketplaceEnabled{};
    std::optional<double> commissionRate{};
    std::optional<double> fixedFee{};
    std::optional<QString> commissionBase{};
    std::optional<bool> commissionVatIsCost{};
    std::optional<double> commissionVatRate{};
    std::optional<double> monthlyFixedExpenses{};
    std::optional<double> monthlyPrintHours{};
    std::optional<QString> businessName{};
    std::optional<QString> businessPhone{};
    std::optional<QString> businessEmail{};
    // Optional fields to empty (stored as NULL): an absent change keeps a value, so emptying a
    // field has to be said. A clear wins over a value given for the same field.
    struct Clears {
      bool monthlyFixedExpenses = false;
      bool monthlyPrintHours = false;
      bool businessName = false;
      bool businessPhone = false;
      bool businessEmail = false;
    } clear{};
  };
  // The given fields replaced, the cleared ones emptied; updatedAt is always `now`.
  AppSettingsEntity copyWith(const Changes& changes, const LocalDateTime& now) const;
};

}  // namespace plivan
