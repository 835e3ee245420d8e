/*
 * Stores print jobs in the print_jobs table through the shared repository helpers. Each insert
 * stamps the change time and replaces any row with the same id. Reads turn rows into records one
 * at a time, and remove deletes the row outright rather than marking it.
 */
#include "data/repositories/print_job_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("print_jobs");
}  // namespace

std::vector<PrintJobEntity> PrintJobRepository::getAll() {
  return repository::readAll<PrintJobEntity>(database_, kTable,
                                             {{}, {}, QStringLiteral("created_at DESC"), {}});
}

std::optional<PrintJobEntity> PrintJobRepository::getById(const QString& id) {
  return repository::readById<PrintJobEntity>(database_, kTable, id);
}

void PrintJobRepository::insert(const PrintJobEntity& entity) {
  repository::insertStamped(database_, clock_, kTable, entity.toMap());
}

void PrintJobRepository::remove(const QString& id) {
  database_.remove(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace plivan
