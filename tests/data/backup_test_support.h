#pragma once

#include "data/database/app_database.h"
#include "data/database/sqlite_database.h"
#include "data_test_support.h"

#include <QFile>
#include <QString>

#include <set>
#include <stdexcept>
#include <string>

namespace plivan::test {

inline std::string readBackupFixture(const char* name) {
  QFile file(fixturePath(QStringLiteral("backup/") + QString::fromLatin1(name)));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing fixture ") + name);
  return file.readAll().toStdString();
}

inline constexpr const char* kBackedUpTables[] = {
    "printers", "materials",       "hardware_presets", "consumables", "app_settings", "print_jobs",
    "spools",   "stock_movements", "customers",        "orders",      "order_items"};

// Every stored row of the backed-up tables, with storage classes, as one comparable text.
// Without `withStamps` the change stamp is left out: a restore renews it on every row.
inline QString storedRows(SqliteDatabase& database, bool withStamps = true) {
  QString out;
  for (const char* name : kBackedUpTables) {
    const QString table = QString::fromLatin1(name);
    out += QStringLiteral("## ") + table + QLatin1Char('\n');
    for (const Row& row : database.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table))) {
      for (const auto [column, value] : row) {
        if (!withStamps && column == QLatin1String("guncelleme_zamani")) continue;
        out +=
            column + QLatin1Char('=') + QString::number(static_cast<int>(value.type())) + QLatin1Char(':') +
            (value.isReal() ? QString::number(*value.number(), 'g', 17) : value.toText()) + QLatin1Char('|');
      }
      out += QLatin1Char('\n');
    }
  }
  return out;
}

// The data columns of every row (and silindi and cihaz_id), without the change stamps.
inline QString storedDataRows(SqliteDatabase& database) {
  return storedRows(database, false);
}

// The distinct change stamps over all backed-up rows.
inline std::set<long long> changeStamps(SqliteDatabase& database) {
  std::set<long long> stamps;
  for (const char* name : kBackedUpTables) {
    for (const Row& row :
         database.rawQuery(QStringLiteral("SELECT guncelleme_zamani FROM %1").arg(QString::fromLatin1(name))))
      stamps.insert(row.value(0).toInt());
  }
  return stamps;
}

}  // namespace plivan::test
