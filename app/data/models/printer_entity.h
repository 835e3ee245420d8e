/*
 * Declares a printer with its power, purchase, lifespan and optional yearly cost figures, plus its
 * row conversion. Equality compares ids only, so an edited copy still equals the stored printer.
 */
#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

struct PrinterEntity {
  QString id;
  QString name;
  QString brandModel;
  double powerWatts = 0.0;
  double purchasePrice = 0.0;
  double lifespanHours = 0.0;
  std::optional<double> hourlyDepreciation;
  std::optional<double> annualMaintenanceCost;
  std::optional<double> annualWorkingHours;
  double nozzleDiameter = 0.4;
  std::optional<QString> notes;
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;

  static PrinterEntity fromMap(const Row& row);
  Row toMap() const;
  // Two printers are the same printer when their ids are equal.
  bool operator==(const PrinterEntity& other) const { return id == other.id; }
};

}  // namespace plivan
