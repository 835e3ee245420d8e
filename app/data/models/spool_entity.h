#pragma once

#include "base/time/local_date_time.h"
#include "data/database/row.h"
#include "data/models/spool_status.h"

#include <QString>

#include <optional>

namespace plivan {

// A physical filament spool. Its remaining weight is never stored: it is the sum of its
// stock movements.
struct SpoolEntity {
  QString id;
  QString materialId;
  std::optional<QString> name;
  double initialWeightGrams = 1000.0;
  std::optional<double> spoolEmptyWeightGrams;
  std::optional<LocalDateTime> purchaseDate;
  std::optional<double> purchasePrice;
  SpoolStatus status = SpoolStatus::active;
  double lowStockThresholdGrams = 100.0;
  std::optional<QString> notes;
  LocalDateTime createdAt;
  LocalDateTime updatedAt;
  long long guncellemeZamani = 0;
  long long silindi = 0;
  QString cihazId;

  // After the last "_" of the id; else the id when shorter than 7 characters, else its last 6.
  QString shortId() const;
  // The trimmed name; else "<material> #<shortId>"; else "Makara #<shortId>".
  QString displayName(const std::optional<QString>& materialName = std::nullopt) const;

  static SpoolEntity fromMap(const Row& row);
  Row toMap() const;

  struct Changes {
    std::optional<QString> name{};
    std::optional<QString> notes{};
    std::optional<LocalDateTime> purchaseDate{};
    std::optional<double> purchasePrice{};
    std::optional<double> spoolEmptyWeightGrams{};
    std::optional<double> initialWeightGrams{};
    std::optional<double> lowStockThresholdGrams{};
  };
  // The given fields replaced and updatedAt set to `now`; status and sync fields kept.
  SpoolEntity copyWith(const Changes& changes, const LocalDateTime& now) const;
};

}  // namespace plivan
