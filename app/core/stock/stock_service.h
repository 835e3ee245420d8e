#pragma once

#include "base/time/clock.h"
#include "core/stock/spool_with_stock.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace plivan {

struct StockWarning {
  QString message;
};

// Grams per spool id, in the order the caller built it.
using SpoolGrams = std::vector<std::pair<QString, double>>;

// The one writer of the spool ledger. Remaining amounts are always summed from the movements.
class StockService {
 public:
  StockService(SqliteDatabase& database, const Clock& clock)
      : clock_(clock), spools_(database, clock), movements_(database, clock) {}

  std::vector<SpoolWithStock> getActiveSpoolsForMaterial(const QString& materialId);
  std::vector<SpoolWithStock> getAllSpoolsWithStock(bool includeArchived);

  struct NewSpool {
    QString materialId;
    std::optional<QString> name{};
    std::optional<QString> notes{};
    std::optional<LocalDateTime> purchaseDate{};
    std::optional<double> purchasePrice{};
    double initialWeightGrams = 1000.0;
    double lowStockThresholdGrams = 100.0;
    std::optional<double> spoolEmptyWeightGrams{};
  };
  SpoolWithStock createSpool(const NewSpool& spool);
  void updateSpool(const SpoolEntity& spool);
  void finishSpool(const QString& spoolId) { spools_.finish(spoolId); }
  void archiveSpool(const QString& spoolId) { spools_.archive(spoolId); }
  void unarchiveSpool(const QString& spoolId) { spools_.unarchive(spoolId); }

  // Books the difference to the weighed amount; returns the requested amount.
  double adjustStock(const QString& spoolId, double newRemainingGrams,
                     const std::optional<QString>& note = std::nullopt);
  std::vector<StockWarning> checkStockSufficiency(const SpoolGrams& required);
  void recordPrintJobUsage(const QString& jobName, const QString& printJobId, const SpoolGrams& used);
  // Gives back what the job took and was not yet returned; the grams given back.
  double returnPrintJobUsage(const QString& printJobId, const QString& note);

 private:
  std::vector<SpoolWithStock> withStock(std::vector<SpoolEntity> spools);
  void insertMovement(const QString& spoolId, StockMovementType type, double grams,
                      const std::optional<QString>& printJobId, const std::optional<QString>& note,
                      const LocalDateTime& time);

  const Clock& clock_;
  SpoolRepository spools_;
  StockMovementRepository movements_;
};

}  // namespace plivan
