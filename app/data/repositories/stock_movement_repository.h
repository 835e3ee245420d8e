#pragma once

#include "base/time/clock.h"
#include "base/time/local_date_time.h"
#include "data/database/sqlite_database.h"
#include "data/models/stock_movement_entity.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace plivan {

// One spool's usage and returns within a period, both as positive grams.
struct SpoolConsumption {
  QString spoolId;
  double usedGrams = 0.0;
  double returnedGrams = 0.0;
  std::optional<QString> firstUsageAt;  // the earliest usage; none when the spool only had returns
  QString firstMovementAt;              // the earliest counted movement of either kind
};

// The append-only ledger of spool weights; read paths other than getAll skip tombstones.
class StockMovementRepository {
 public:
  StockMovementRepository(SqliteDatabase& database, const Clock& clock)
      : database_(database), clock_(clock) {}

  // Newest first, no filter.
  std::vector<StockMovementEntity> getAll();
  std::vector<StockMovementEntity> getAllForSpool(const QString& spoolId);
  std::vector<StockMovementEntity> getAllForJob(const QString& printJobId);
  std::vector<StockMovementEntity> getMovementsBetween(const LocalDateTime& from, const LocalDateTime& to);
  double getRemainingGrams(const QString& spoolId);
  // Every requested id in the given order, 0.0 for a spool without movements.
  std::vector<std::pair<QString, double>> getRemainingGramsBatch(const QStringList& spoolIds);
  // One entry per spool with usage or returns in [from, to], tombstones left out.
  std::vector<SpoolConsumption> getSpoolConsumptionBetween(const LocalDateTime& from,
                                                           const LocalDateTime& to);
  void insert(const StockMovementEntity& entity);

 private:
  std::vector<StockMovementEntity> listOldestFirst(const QString& where, std::vector<Value> arguments);

  SqliteDatabase& database_;
  const Clock& clock_;
};

}  // namespace plivan
