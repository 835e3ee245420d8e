/*
 * Keeps filament spool stock as a ledger of movements: each change in grams (initial weight,
 * manual correction, print usage, return) is inserted as a movement, and the remaining stock is
 * read back from the movement repository. Spool queries pair each spool with its remaining grams.
 * checkStockSufficiency compares a job's needs with that stock, and returnPrintJobUsage books back
 * what a job used minus what was already returned. Ids and timestamps come from the injected
 * clock.
 */
#include "core/stock/stock_service.h"

#include "base/money/money_utils.h"
#include "base/record_id.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace plivan {
namespace {

const QString kFilament = QStringLiteral("Filament");

// Blank or whitespace-only names are stored as no name.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString oneDecimal(double value) {
  return QString::number(value, 'f', 1);
}

// The shortest exact decimal of the grams, with ".0" kept for whole numbers (25 → "25.0").
QString gramsText(double grams) {
  QString text = MoneyUtils::parseDecimal(grams).toString();
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

}  // namespace

std::vector<SpoolWithStock> StockService::withStock(std::vector<SpoolEntity> spools) {
  QStringList ids;
  ids.reserve(static_cast<qsizetype>(spools.size()));
  for (const SpoolEntity& spool : spools) ids << spool.id;
  const auto remaining = movements_.getRemainingGramsBatch(ids);
  // A spool missing from the batch result gets 0 g, because operator[] on the map inserts a zero.
  std::map<QString, double> byId(remaining.begin(), remaining.end());
  std::vector<SpoolWithStock> result;
  result.reserve(spools.size());
  for (SpoolEntity& spool : spools) {
    const double grams = byId[spool.id];
    result.push_back({std::move(spool), grams});
  }
  return result;
}

std::vector<SpoolWithStock> StockService::getActiveSpoolsForMaterial(const QString& materialId) {
  std::vector<SpoolEntity> active;
  // Only active spools are kept, so other statuses never reach the stock lookup.
  for (SpoolEntity& spool : spools_.getByMaterialId(materialId)) {
    if (spool.status == SpoolStatus::active) active.push_back(std::move(spool));
  }
  return withStock(std::move(active));
}

std::vector<SpoolWithStock> StockService::getAllSpoolsWithStock(bool includeArchived) {
  return withStock(spools_.getAll(includeArchived));
}

SpoolWithStock StockService::createSpool(const NewSpool& request) {
  const LocalDateTime now = clock_.now();
  SpoolEntity spool;
  spool.id = makeRecordId(clock_, QStringLiteral("spool"));
  spool.materialId = request.materialId;
  spool.name = trimmedOrNone(request.name);
  spool.initialWeightGrams = request.initialWeightGrams;
  spool.spoolEmptyWeightGrams = request.spoolEmptyWeightGrams;
  spool.purchaseDate = request.purchaseDate;
  spool.purchasePrice = request.purchasePrice;
  spool.status = SpoolStatus::active;
  spool.lowStockThresholdGrams = request.lowStockThresholdGrams;
  spool.notes = request.notes;
  spool.createdAt = now;
  spool.updatedAt = now;
  spools_.insert(spool);
  // The initial weight is booked as the first movement, so the ledger holds the whole stock; the
  // returned grams assume no other movement exists yet.
  insertMovement(spool.id, StockMovementType::initial, request.initialWeightGrams, std::nullopt,
                 QStringLiteral("İlk makara girişi"), now);
  return {spool, request.initialWeightGrams};
}

void StockService::updateSpool(const SpoolEntity& spool) {
  SpoolEntity stored = spool;
  stored.name = trimmedOrNone(spool.name);
  // One clock reading feeds both timestamps, with guncellemeZamani in milliseconds, so they agree.
  const long long micros = clock_.epochMicroseconds();
  stored.updatedAt = LocalDateTime::fromEpochMicroseconds(micros);
  stored.guncellemeZamani = micros / 1000;
  spools_.update(stored);
}

double StockService::adjustStock(const QString& spoolId, double newRemainingGrams,
                                 const std::optional<QString>& note) {
  // Only the difference from current stock is booked. Example: 800 g left and a new value of 750
  // gives a -50 g manual movement; differences within 0.0001 g book nothing, but the requested
  // value is still returned.
  const double difference = newRemainingGrams - movements_.getRemainingGrams(spoolId);
  if (std::abs(difference) > 0.0001) {
    insertMovement(spoolId, StockMovementType::manual, difference, std::nullopt,
                   note.value_or(QStringLiteral("Elle stok düzeltmesi")), clock_.now());
  }
  return newRemainingGrams;
}

std::vector<StockWarning> StockService::checkStockSufficiency(const SpoolGrams& required) {
  std::vector<StockWarning> warnings;
  for (const auto& [spoolId, grams] : required) {
    const auto spool = spools_.getById(spoolId);
    // Unknown spool ids are skipped without a warning.
    if (!spool) continue;
    const double remaining = movements_.getRemainingGrams(spoolId);
    const QString name = spool->displayName(kFilament);
    // Example: needing 120 g with 100 g left warns of a shortage; needing 80 g with 100 g left and
    // a threshold of 50 warns that 20 g will remain.
    if (remaining < grams) {
      warnings.push_back({name + QStringLiteral(" (") + kFilament +
                          QStringLiteral(") için yetersiz stok! Gereken: ") + oneDecimal(grams) +
                          QStringLiteral(" g, Kalan: ") + oneDecimal(remaining) + QStringLiteral(" g.")});
    } else if (remaining - grams <= spool->lowStockThresholdGrams) {
      warnings.push_back({name + QStringLiteral(" (") + kFilament +
                          QStringLiteral(") bu baskı sonrası düşük stok seviyesine (") +
                          oneDecimal(remaining - grams) + QStringLiteral(" g) inecek.")});
    }
  }
  return warnings;
}

void StockService::recordPrintJobUsage(const QString& jobName, const QString& printJobId,
                                       const SpoolGrams& used) {
  const LocalDateTime now = clock_.now();
  for (const auto& [spoolId, grams] : used) {
    // Zero or negative amounts are skipped, and usage is always stored as a negative number.
    if (grams <= 0) continue;
    insertMovement(spoolId, StockMovementType::usage, -std::abs(grams), printJobId,
                   QStringLiteral("Baskı işi: ") + jobName + QStringLiteral(" (") + gramsText(grams) +
                       QStringLiteral(" g)"),
                   now);
  }
}

double StockService::returnPrintJobUsage(const QString& printJobId, const QString& note) {
  const auto movements = movements_.getAllForJob(printJobId);
  if (movements.empty()) return 0.0;
  struct Balance {
    QString spoolId;
    double used = 0.0;
    double returned = 0.0;
  };
  std::vector<Balance> balances;  // in the order of each spool's first usage
  std::map<QString, double> returnedBySpool;
  for (const StockMovementEntity& movement : movements) {
    // Only negative usage counts as used and only positive returns as returned; the job's other
    // movements are ignored.
    if (movement.type == StockMovementType::usage && movement.grams < 0) {
      auto it = std::find_if(balances.begin(), balances.end(),
                             [&](const Balance& b) { return b.spoolId == movement.spoolId; });
      if (it == balances.end()) it = balances.insert(balances.end(), Balance{.spoolId = movement.spoolId});
      it->used += std::abs(movement.grams);
    } else if (movement.type == StockMovementType::returnMovement && movement.grams > 0) {
      returnedBySpool[movement.spoolId] += movement.grams;
    }
  }
  const LocalDateTime now = clock_.now();
  double total = 0.0;
  for (const Balance& balance : balances) {
    // Example: a spool that used 30 g and 20 g and already had 10 g returned gets 40 g back; a
    // fully returned spool gets nothing, so a second call books nothing.
    const double due = balance.used - returnedBySpool[balance.spoolId];
    if (due > 0.0001) {
      insertMovement(balance.spoolId, StockMovementType::returnMovement, due, printJobId, note, now);
      total += due;
    }
  }
  // The total counts only the grams this call booked.
  return total;
}

void StockService::insertMovement(const QString& spoolId, StockMovementType type, double grams,
                                  const std::optional<QString>& printJobId,
                                  const std::optional<QString>& note, const LocalDateTime& time) {
  StockMovementEntity movement;
  movement.id = makeRecordId(clock_, QStringLiteral("mov"));
  movement.spoolId = spoolId;
  movement.type = type;
  movement.grams = grams;
  movement.printJobId = printJobId;
  movement.notes = note;
  movement.createdAt = time;
  movement.updatedAt = time;
  // guncellemeZamani comes from its own clock reading, not from the passed time that sets
  // createdAt and updatedAt.
  movement.guncellemeZamani = clock_.epochMilliseconds();
  movements_.insert(movement);
}

}  // namespace plivan
