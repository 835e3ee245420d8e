/*
 * Reads and writes the "customers" table, with lists always ordered by name. Listing and searching
 * leave out customers whose status is "archived" unless asked for, by adding a status condition.
 * Archiving and unarchiving are read, modify, write: the customer is read by id, its status
 * changed through copyWith, and the whole row written back through update.
 */
#include "data/repositories/customer_repository.h"

#include "data/repositories/repository_support.h"

namespace plivan {

namespace {
const QString kTable = QStringLiteral("customers");
const QString kArchived = QStringLiteral("archived");
const QString kByName = QStringLiteral("name ASC");
}  // namespace

std::vector<CustomerEntity> CustomerRepository::getAll(bool includeArchived) {
  QueryOptions options{{}, {}, kByName, {}};
  if (!includeArchived) {
    options.where = QStringLiteral("status != ?");
    options.arguments = {kArchived};
  }
  return repository::readAll<CustomerEntity>(database_, kTable, options);
}

std::vector<CustomerEntity> CustomerRepository::search(const QString& text, bool includeArchived) {
  // The text goes into the pattern as is, so an empty text gives "%%" and matches every customer
  // with any of the four columns non-NULL.
  const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
  QueryOptions options{QStringLiteral("(name LIKE ? OR phone LIKE ? OR email LIKE ? OR notes LIKE ?)"),
                       {pattern, pattern, pattern, pattern},
                       kByName,
                       {}};
  if (!includeArchived) {
    // Appended after the parenthesised OR group so the status test holds for every match; its
    // argument goes last to line up with the last "?".
    options.where += QStringLiteral(" AND status != ?");
    options.arguments.emplace_back(kArchived);
  }
  return repository::readAll<CustomerEntity>(database_, kTable, options);
}

std::optional<CustomerEntity> CustomerRepository::getById(const QString& id) {
  return repository::readById<CustomerEntity>(database_, kTable, id);
}

void CustomerRepository::insert(const CustomerEntity& entity) {
  // Unlike materials, consumables and presets, customers are inserted through insertKeepingStamp,
  // and edits go through a separate update.
  repository::insertKeepingStamp(database_, clock_, kTable, entity.toMap());
}

void CustomerRepository::update(const CustomerEntity& entity) {
  repository::updateStamped(database_, clock_, kTable, entity.toMap());
}

void CustomerRepository::setStatus(const QString& id, const QString& status) {
  // An unknown id does nothing. Only the status differs in the copy, so every other field is
  // written back as it was read.
  if (const auto customer = getById(id)) update(customer->copyWith({.status = status}));
}

void CustomerRepository::archive(const QString& id) {
  setStatus(id, kArchived);
}

void CustomerRepository::unarchive(const QString& id) {
  setStatus(id, QStringLiteral("active"));
}

}  // namespace plivan
