/*
 * Keeps printer profiles in the printers table. getAll lists every row newest first, insert stamps
 * the change time and replaces any row with the same id, and remove deletes the row itself.
 */
#include "data/repositories/printer_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("printers");
}  // namespace

std::vector<PrinterEntity> PrinterRepository::getAll() {
  return repository::readAll<PrinterEntity>(database_, kTable,
                                            {{}, {}, QStringLiteral("created_at DESC"), {}});
}

void PrinterRepository::insert(const PrinterEntity& entity) {
  repository::insertStamped(database_, clock_, kTable, entity.toMap());
}

void PrinterRepository::remove(const QString& id) {
  database_.remove(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
