/*
 * Declares a filament material with its spool data and row conversion. Equality compares ids only,
 * so two values with the same id but different prices or names compare equal.
 */
#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"

#include <QString>

#include <optional>

namespace plivan {

struct MaterialEntity {
  QString id;
  QString name;
  QString brand;
  QString type = QStringLiteral("PLA");
  QString color = QStringLiteral("Varsayılan");
  double density = 1.24;
  double spoolWeightGrams = 1000.0;
  std::optional<double> spoolEmptyWeightGrams;
  double spoolPrice = 0.0;
  LocalDateTime createdAt;
  LocalDateTime updatedAt = createdAt;

  static MaterialEntity fromMap(const Row& row);
  Row toMap() const;
  // Two materials are the same material when their ids are equal.
  bool operator==(const MaterialEntity& other) const { return id == other.id; }
};

}  // namespace plivan
