/*
 * Copies a calculation's inputs and figures into a new print-job record, and reads a stored result
 * snapshot back into key-to-text pairs; the snapshot text written by fromCalculation is what
 * resultSnapshot later parses.
 */
#include "core/calculation/print_job_converter.h"

#include "base/time/clock.h"
#include "core/calculation/calculation_result.h"
#include "core/calculation/calculation_snapshots.h"

namespace plivan {

PrintJobEntity PrintJobConverter::fromCalculation(const CalculationSource& s, const Clock& clock) {
  const CalculationResult& result = s.result;
  // One clock reading feeds both the id and createdAt, so the two always name the same instant.
  const long long micros = clock.epochMicroseconds();
  PrintJobEntity e;
  e.id = QString::number(micros);
  e.jobName = s.jobName;
  e.customerName = s.customerName;
  e.printerId = s.printerId;
  e.printerName = s.printerName;
  e.printTimeHours = s.printTimeHours;
  e.manualLaborHours = s.manualLaborHours;
  e.totalFilamentGrams = s.totalFilamentGrams;
  e.failureRate = s.failureRate;
  e.createdAt = LocalDateTime::fromEpochMicroseconds(micros);
  // The input map is stored as compact JSON text; ordered_json keeps its keys in insertion order.
  e.inputSnapshotJson = QString::fromStdString(s.inputMap.dump());
  e.resultSnapshotJson = QString::fromStdString(CalculationSnapshots::resultSnapshotText(result));
  // Unrounded on purpose: reports sum these, the snapshot keeps the rounded texts.
  e.subtotal = result.breakdown.subtotal.toDouble();
  e.riskCost = result.breakdown.riskCost.toDouble();
  e.sellingPriceNet = result.netPrice.toDouble();
  e.sellingPriceGross = result.grossPrice.toDouble();
  e.netProfit = result.netProfit.toDouble();
  e.profitMarginPercent = result.profitMarginPercent.toDouble();
  e.markupPercent = result.markupPercent.toDouble();
  e.sourceFileName = s.sourceFileName;
  e.sourceType = s.sourceType;
  return e;
}

QMap<QString, QString> PrintJobConverter::resultSnapshot(const PrintJobEntity& job) {
  QMap<QString, QString> texts;
  const auto json = CalculationSnapshots::readSnapshot(job.resultSnapshotJson.toStdString());
  // String values are stored without JSON quotes and anything else as its JSON text, so a number
  // 12.5 becomes "12.5" and an object its dumped form.
  for (const auto& [key, value] : json.items()) {
    texts.insert(QString::fromStdString(key),
                 QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
  }
  return texts;
}

}  // namespace plivan
