/*
 * Reads and appends the stock movement ledger, where a spool's weight is the sum of its signed
 * grams rather than a stored field. The list helpers return rows oldest first so a caller can
 * replay movements in order. The remaining-grams and consumption reads push summing and grouping
 * into SQL and skip tombstoned rows (silindi = 0). Inserts keep a change time that arrives from
 * sync or a backup.
 */
#include "data/repositories/stock_movement_repository.h"

#include "data/repositories/repository_support.h"

#include <QHash>

namespace plivan {

namespace {
const QString kTable = QStringLiteral("stock_movements");
}  // namespace

std::vector<StockMovementEntity> StockMovementRepository::listOldestFirst(const QString& where,
                                                                          std::vector<Value> arguments) {
  return repository::readAll<StockMovementEntity>(
      database_, kTable, {where, std::move(arguments), QStringLiteral("created_at ASC"), {}});
}

std::vector<StockMovementEntity> StockMovementRepository::getAll() {
  return repository::readAll<StockMovementEntity>(database_, kTable,
                                                  {{}, {}, QStringLiteral("created_at DESC"), {}});
}

std::vector<StockMovementEntity> StockMovementRepository::getAllForSpool(const QString& spoolId) {
  return listOldestFirst(QStringLiteral("spool_id = ? AND silindi = 0"), {spoolId});
}

std::vector<StockMovementEntity> StockMovementRepository::getAllForJob(const QString& printJobId) {
  return listOldestFirst(QStringLiteral("print_job_id = ? AND silindi = 0"), {printJobId});
}

std::vector<StockMovementEntity> StockMovementRepository::getMovementsBetween(const LocalDateTime& from,
                                                                              const LocalDateTime& to) {
  // Both bounds are inclusive and are compared against the stored text in the form
  // LocalDateTime::toString produces.
  return listOldestFirst(QStringLiteral("created_at >= ? AND created_at <= ? AND silindi = 0"),
                         {from.toString(), to.toString()});
}

double StockMovementRepository::getRemainingGrams(const QString& spoolId) {
  // COALESCE turns the NULL that SUM gives for a spool with no live movements into 0.0; for
  // example, movements of +1000 and -250 leave 750.
  const auto rows =
      database_.rawQuery(QStringLiteral("SELECT COALESCE(SUM(grams), 0.0) as remaining FROM stock_movements "
                                        "WHERE spool_id = ? AND silindi = 0"),
                         {spoolId});
  return rows.empty() ? 0.0 : rows.front().value(0).toDouble();
}

std::vector<std::pair<QString, double>> StockMovementRepository::getRemainingGramsBatch(
    const QStringList& spoolIds) {
  std::vector<std::pair<QString, double>> result;
  // An empty list returns at once, without building a query that has no placeholders.
  if (spoolIds.isEmpty()) return result;
  QHash<QString, size_t> positions;
  QStringList placeholders;
  std::vector<Value> arguments;
  for (const QString& id : spoolIds) {
    // A duplicate id is bound once and keeps its first position, so {a, b, a} gives [(a, …), (b,
    // …)].
    if (positions.contains(id)) continue;
    positions.insert(id, result.size());
    placeholders.append(QStringLiteral("?"));
    arguments.emplace_back(id);
    // Each id starts at 0.0 because GROUP BY returns no row for a spool without live movements, so
    // this default is what such a spool returns.
    result.emplace_back(id, 0.0);
  }
  const QString sql = QStringLiteral("SELECT spool_id, COALESCE(SUM(grams), 0.0) as remaining FROM ") +
                      kTable + QStringLiteral(" WHERE spool_id IN (") + placeholders.join(QLatin1Char(',')) +
                      QStringLiteral(") AND silindi = 0 GROUP BY spool_id");
  for (const Row& row : database_.rawQuery(sql, arguments)) {
    const auto position = positions.constFind(row.value(0).toText());
    // The position map sends each grouped row back to its requested slot, since SQLite returns the
    // groups in its own order.
    if (position != positions.constEnd()) result[*position].second = row.value(1).toDouble();
  }
  return result;
}

// Grouped per spool in one query: reading every movement of a year into records took most of a
// large workshop's report time.
std::vector<SpoolConsumption> StockMovementRepository::getSpoolConsumptionBetween(const LocalDateTime& from,
                                                                                  const LocalDateTime& to) {
  // Only usage with negative grams and returns with positive grams are counted, and usage is
  // negated into a positive amount. MIN over the CASE yields NULL when the spool had only returns
  // in the period, which leaves firstUsageAt empty.
  const auto rows = database_.rawQuery(
      QStringLiteral("SELECT spool_id, "
                     "SUM(CASE WHEN type = 'usage' AND grams < 0 THEN -grams ELSE 0.0 END), "
                     "SUM(CASE WHEN type = 'return' AND grams > 0 THEN grams ELSE 0.0 END), "
                     "MIN(CASE WHEN type = 'usage' AND grams < 0 THEN created_at END), "
                     "MIN(created_at) FROM stock_movements "
                     "WHERE created_at >= ? AND created_at <= ? AND silindi = 0 "
                     "AND ((type = 'usage' AND grams < 0) OR (type = 'return' AND grams > 0)) "
                     "GROUP BY spool_id"),
      {from.toString(), to.toString()});
  std::vector<SpoolConsumption> result;
  result.reserve(rows.size());
  for (const Row& row : rows) {
    SpoolConsumption spool;
    spool.spoolId = row.value(0).toText();
    spool.usedGrams = row.value(1).toDouble();
    spool.returnedGrams = row.value(2).toDouble();
    if (!row.value(3).isNull()) spool.firstUsageAt = row.value(3).toText();
    spool.firstMovementAt = row.value(4).toText();
    result.push_back(std::move(spool));
  }
  return result;
}

void StockMovementRepository::insert(const StockMovementEntity& entity) {
  repository::insertKeepingStamp(database_, clock_, kTable, entity.toMap());
}

}  // namespace plivan
