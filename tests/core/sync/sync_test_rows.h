/*
 * Test helpers that open a fresh database per device, write printer rows with plain SQL and read
 * them back by id or by count. PrinterRow carries only the columns a sync test varies. putPrinter
 * fills every other column of the printers table with fixed values, so rowOf and countRows can
 * then inspect what a sync run left behind.
 */
#pragma once

#include "base/time/system_clock.h"
#include "data/database/app_database.h"
#include "data/database/row.h"
#include "data/database/sqlite_database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace plivan::test {

// A fresh database file at the current schema in `dir`.
inline std::unique_ptr<SqliteDatabase> openDatabase(const QTemporaryDir& dir, const QString& name) {
  const SystemClock clock;
  return AppDatabase::openAt(dir.filePath(name), clock);
}

struct PrinterRow {
  PrinterRow(QString id_, QString name_, long long time_, QString device_ = {}, long long deleted_ = 0,
             double power_ = 200.0)
      : id(std::move(id_)),
        name(std::move(name_)),
        time(time_),
        device(std::move(device_)),
        deleted(deleted_),
        power(power_) {}
  QString id;
  QString name;
  long long time = 0;
  QString device;
  long long deleted = 0;
  double power = 200.0;
};

inline void putPrinter(SqliteDatabase& db, const PrinterRow& p) {
  // INSERT OR REPLACE lets a second put with the same id overwrite the row instead of failing. The
  // six values bind in placeholder order: id, name, power_watts, guncelleme_zamani (time), silindi
  // (deleted) and cihaz_id (device).
  db.execute(QStringLiteral("INSERT OR REPLACE INTO printers (id, name, power_watts, purchase_price, "
                            "lifespan_hours, created_at, updated_at, guncelleme_zamani, silindi, cihaz_id) "
                            "VALUES (?, ?, ?, 15000, 5000, '2026-01-01T10:00:00.000', "
                            "'2026-01-01T10:00:00.000', ?, ?, ?)"),
             {Value(p.id), Value(p.name), Value(p.power), Value(p.time), Value(p.deleted), Value(p.device)});
}

inline std::optional<Row> rowOf(SqliteDatabase& db, const QString& table, const QString& id) {
  auto rows = db.rawQuery(QStringLiteral("SELECT * FROM ") + SqliteDatabase::quoteIdentifier(table) +
                              QStringLiteral(" WHERE id = ?"),
                          {Value(id)});
  // No row with this id gives nullopt; if the query returns several rows, only the first is kept.
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

inline long long countRows(SqliteDatabase& db, const QString& table) {
  // COUNT(*) always yields exactly one row, so front() has a row to read and value(0) is the
  // count.
  return db.rawQuery(QStringLiteral("SELECT COUNT(*) FROM ") + SqliteDatabase::quoteIdentifier(table))
      .front()
      .value(0)
      .toInt();
}

}  // namespace plivan::test
