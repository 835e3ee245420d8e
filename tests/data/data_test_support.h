#pragma once

#include "base/time/system_clock.h"
#include "data/database/sqlite_database.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace plivan::test {

// Each test gets its own folder for database files and the computer's clock.
class DataTest : public ::testing::Test {
 protected:
  QString filePath(const QString& name = QStringLiteral("3d_tornela.db")) const {
    return dir_.filePath(name);
  }
  QStringList filesInDir() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir_;
  SystemClock clock_;
};

inline QString readFixture(const QString& name) {
  QFile file(fixturePath(QStringLiteral("data/") + name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture " + name.toStdString());
  return QString::fromUtf8(file.readAll());
}

// A file as an older release left it: schema_v1.sql, then each later step up to `version`.
inline void buildOldDatabase(const QString& path, int version) {
  auto database = SqliteDatabase::open(path);
  for (int v = 1; v <= version; ++v) {
    database->executeScript(readFixture(QStringLiteral("schema_v%1.sql").arg(v)));
  }
}

}  // namespace plivan::test
