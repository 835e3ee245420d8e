/*
 * Gives each test its own SQLite database file in a temporary folder, opened in SetUp through
 * AppDatabase::openAt with a SystemClock that the tests pass on to services and repositories.
 */
#pragma once

#include "base/time/system_clock.h"
#include "data/database/app_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace plivan::test {

// A fresh database file per test.
class ServiceDbTest : public ::testing::Test {
 protected:
  void SetUp() override { db_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("siparis.db")), clock_); }

  QTemporaryDir dir_;
  SystemClock clock_;
  std::unique_ptr<SqliteDatabase> db_;
};

}  // namespace plivan::test
