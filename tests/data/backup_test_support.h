#pragma once

#include "data/database/app_database.h"
#include "data/database/sqlite_database.h"
#include "data_test_support.h"

#include <QFile>
#include <QString>

#include <stdexcept>
#include <string>

namespace plivan::test {

inline std::string readBackupFixture(const char* name) {
  QFile file(fixturePath(QStringLiteral("backup/") + QString::fromLatin1(name)));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing fixture ") + name);
  return file.readAll().toStdString();
}

// Every stored row of the backed-up tables, with storage classes, as one comparable text.
inline QString storedRows(SqliteDatabase& database) {
  static const char* const kTables[] = {"printers",     "materials",  "hardware_presets", "consumables",
                                        "app_settings", "print_jobs", "spools",           "stock_movements",
                                        "customers",    "orders",     "order_items"};
  QString out;
  for (const char* name : kTables) {
    const QString table = QString::fromLatin1(name);
    out += QStringLiteral("## ") + table + QLatin1Char('\n');
    for (const Row& row : database.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table))) {
      for (const auto [column, value] : row) {
        out +=
            column + QLatin1Char('=') + QString::number(static_cast<int>(value.type())) + QLatin1Char(':') +
            (value.isReal() ? QString::number(*value.number(), 'g', 17) : value.toText()) + QLatin1Char('|');
      }
      out += QLatin1Char('\n');
    }
  }
  return out;
}

}  // namespace plivan::test
