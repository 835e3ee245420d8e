#pragma once

#include "core/sync/sync_update_notifier.h"
#include "data/database/sqlite_database.h"
#include "data/models/print_job_entity.h"
#include "support/test_clock.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {

// A real database file in a private folder, a clock the test sets, and a private sync notifier.
class HistoryFixture : public ::testing::Test {
 public:
  // A job as the calculator stores it: summary columns plus a result snapshot holding `vat`.
  static PrintJobEntity makeJob(const QString& id, const QString& name, const LocalDateTime& createdAt,
                                double gross = 120.0, double net = 100.0,
                                const QString& vat = QStringLiteral("20.00"));

 protected:
  HistoryFixture();

  void store(const PrintJobEntity& job);
  // A spool of `grams` of a stored material; its id.
  QString addSpool(double grams);
  double remaining(const QString& spoolId);
  // Many jobs in one transaction, newest ("Baskı 0") first in the list; minute by minute.
  void storeMany(int count);

  QTemporaryDir dir_;
  TestClock clock_;
  std::unique_ptr<SqliteDatabase> database_;
  SyncUpdateNotifier syncNotifier_;
};

}  // namespace plivan::test
