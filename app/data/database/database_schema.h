#pragma once

#include <QString>
#include <QStringList>

namespace plivan {

// The CREATE TABLE statements of schema version 6 and the table orders the program relies on.
class DatabaseSchema {
 public:
  static constexpr int kVersion = 6;

  // The twelve tables in creation order.
  static const QStringList& tableNames();
  // The eleven tables that carry the sync columns, in the order sync walks them.
  static const QStringList& syncedTableNames();
  // The CREATE TABLE IF NOT EXISTS statement of one of the twelve tables.
  static QString createStatement(const QString& table);
  // Lookup indexes made at every open when missing. They only speed up reading (the stock
  // ledger per spool, orders by date, items by order); no row and no backup depends on them.
  static const QStringList& indexStatements();
};

}  // namespace plivan
