/*
 * Reads and writes spools in the spools table, where archiving is a status value rather than a
 * flag, so list filters compare against the archived status text. An insert keeps a change time
 * that is already set. setStatus stamps both the local updated_at and the millisecond change time
 * from a single clock reading.
 */
#include "data/repositories/spool_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("spools");
const QString kNewestFirst = QStringLiteral("created_at DESC");
}  // namespace

std::vector<SpoolEntity> SpoolRepository::getAll(bool includeArchived) {
  QueryOptions options{{}, {}, kNewestFirst, {}};
  if (!includeArchived) {
    // Only the archived status text is excluded, so active and finished spools both stay in the
    // list.
    options.where = QStringLiteral("status != ?");
    options.arguments = {spoolStatusText(SpoolStatus::archived)};
  }
  return repository::readAll<SpoolEntity>(database_, kTable, options);
}

std::vector<SpoolEntity> SpoolRepository::getByMaterialId(const QString& materialId) {
  return repository::readAll<SpoolEntity>(database_, kTable,
                                          {QStringLiteral("material_id = ? AND status != ?"),
                                           {materialId, spoolStatusText(SpoolStatus::archived)},
                                           kNewestFirst,
                                           {}});
}

std::optional<SpoolEntity> SpoolRepository::getById(const QString& id) {
  return repository::readById<SpoolEntity>(database_, kTable, id);
}

void SpoolRepository::insert(const SpoolEntity& entity) {
  repository::insertKeepingStamp(database_, clock_, kTable, entity.toMap());
}

void SpoolRepository::update(const SpoolEntity& entity) {
  // No stamp is added here: the row gets exactly the entity's updated_at and guncelleme_zamani, so
  // sync sees the change only if the caller moved them forward.
  database_.update(kTable, entity.toMap(), QStringLiteral("id = ?"), {entity.id});
}

void SpoolRepository::setStatus(const QString& id, SpoolStatus status) {
  // One reading feeds both columns so the two times agree; for example, 5 000 123 456 µs gives a
  // change time of 5 000 123 ms.
  const long long micros = clock_.epochMicroseconds();
  const Row changes{{QStringLiteral("status"), spoolStatusText(status)},
                    {QStringLiteral("updated_at"), LocalDateTime::fromEpochMicroseconds(micros).toString()},
                    {QStringLiteral("guncelleme_zamani"), micros / 1000}};
  database_.update(kTable, changes, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
