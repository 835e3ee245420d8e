/*
 * Lists, saves and deletes rows of the "materials" table. Saving passes the entity's full row map
 * and the clock to repository::insertStamped, and removal deletes by id.
 */
#include "data/repositories/material_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("materials");
}  // namespace

std::vector<MaterialEntity> MaterialRepository::getAll() {
  return repository::readAll<MaterialEntity>(database_, kTable,
                                             {{}, {}, QStringLiteral("created_at DESC"), {}});
}

void MaterialRepository::insert(const MaterialEntity& entity) {
  repository::insertStamped(database_, clock_, kTable, entity.toMap());
}

void MaterialRepository::remove(const QString& id) {
  database_.remove(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
