/*
 * Sets up each history test with a real database file inside a temporary folder, opened against a
 * test clock that is fixed to a known instant before the database opens. Helpers build print jobs
 * the way the calculator saves them, store them, create a material and a spool through the stock
 * service, read back a spool's remaining grams, and insert many jobs in bulk. Every helper builds
 * its repository or service fresh over the shared database_ and clock_, so all writes go through
 * the same connection the screen under test later reads.
 */
#include "history_fixture.h"

#include "core/stock/stock_service.h"
#include "data/database/app_database.h"
#include "data/database/sqlite_transaction.h"
#include "data/models/material_entity.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/print_job_repository.h"

namespace plivan::test {

using namespace Qt::StringLiterals;

HistoryFixture::HistoryFixture() {
  clock_.setNow(LocalDateTime(2025, 3, 14, 10, 5, 30));
  // The clock is set first because openAt takes it, so the database starts from that fixed
  // instant.
  database_ = AppDatabase::openAt(dir_.filePath(u"plivan.db"_s), clock_);
}

PrintJobEntity HistoryFixture::makeJob(const QString& id, const QString& name, const LocalDateTime& createdAt,
                                       double gross, double net, const QString& vat) {
  PrintJobEntity job;
  job.id = id;
  job.jobName = name;
  job.printerName = u"Bambu Lab P1S"_s;
  job.printTimeHours = 2.5;
  job.manualLaborHours = 0.25;
  job.totalFilamentGrams = 42.5;
  job.failureRate = 0.05;
  job.createdAt = createdAt;
  job.inputSnapshotJson = u"{}"_s;
  // The snapshot carries net and gross with two decimals and the VAT text as given, so it agrees
  // with the summary columns below unless a test changes one side.
  job.resultSnapshotJson = uR"({"netPrice":"%1","grossPrice":"%2","vatAmount":"%3"})"_s.arg(
      QString::number(net, 'f', 2), QString::number(gross, 'f', 2), vat);
  job.subtotal = 55.4;
  job.riskCost = 58.32;
  job.sellingPriceNet = net;
  job.sellingPriceGross = gross;
  job.netProfit = 25.0;
  job.profitMarginPercent = 25.0;
  job.markupPercent = 42.9;
  return job;
}

void HistoryFixture::store(const PrintJobEntity& job) {
  PrintJobRepository(*database_, clock_).insert(job);
}

QString HistoryFixture::addSpool(double grams) {
  MaterialEntity material;
  material.id = u"mat_pla"_s;
  material.name = u"PLA"_s;
  material.color = u"Siyah"_s;
  material.spoolPrice = 600;
  material.spoolWeightGrams = 1000;
  material.createdAt = material.updatedAt = LocalDateTime(2024, 1, 1, 12, 0);
  MaterialRepository(*database_, clock_).insert(material);
  // The spool is created through the stock service rather than inserted directly, and only its new
  // id is handed back.
  return StockService(*database_, clock_)
      .createSpool({.materialId = material.id, .initialWeightGrams = grams})
      .spool.id;
}

double HistoryFixture::remaining(const QString& spoolId) {
  for (const SpoolWithStock& spool : StockService(*database_, clock_).getAllSpoolsWithStock(true)) {
    if (spool.spool.id == spoolId) return spool.remainingGrams;
  }
  // An unknown id fails the test but lets it run on, with -1 as the amount.
  ADD_FAILURE() << "no spool " << spoolId.toStdString();
  return -1;
}

void HistoryFixture::storeMany(int count) {
  SqliteTransaction transaction(*database_);
  PrintJobRepository jobs(*database_, clock_);
  const long long newest = LocalDateTime(2025, 3, 1, 12, 0).date().startOfDay().toSecsSinceEpoch();
  for (int i = 0; i < count; ++i) {
    // Job i is 60·i seconds older than the first, so with 3000 jobs the oldest is 179,940 seconds
    // back; the time goes in as microseconds.
    const auto when = LocalDateTime::fromEpochMicroseconds((newest - 60LL * i) * 1000000LL);
    jobs.insert(makeJob(QString::number(1000000 + i), u"Baskı %1"_s.arg(i), when));
  }
  // None of the batch is written until this single commit.
  transaction.commit();
}

}  // namespace plivan::test
