/*
 * Lists, saves and deletes rows of the "consumables" table, newest created_at first. Saving passes
 * the entity's full row map and the clock to repository::insertStamped.
 */
#include "data/repositories/consumable_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("consumables");
}  // namespace

std::vector<ConsumableEntity> ConsumableRepository::getAll() {
  return repository::readAll<ConsumableEntity>(database_, kTable,
                                               {{}, {}, QStringLiteral("created_at DESC"), {}});
}

void ConsumableRepository::insert(const ConsumableEntity& entity) {
  repository::insertStamped(database_, clock_, kTable, entity.toMap());
}

void ConsumableRepository::remove(const QString& id) {
  // The condition matches only the row with this id; an unknown id removes nothing.
  database_.remove(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
